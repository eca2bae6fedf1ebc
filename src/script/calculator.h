// The script calculator without the game around it: expressions, assignment lists and
// conditions over a source of values. The game runs it over its variable store (expression.h);
// the script checker runs it over nothing to find errors without running a script.
//
// An expression is read from its first character to the first stop character ("=", "<", ">",
// "!", "&", "|", ";", ",", "]"), the end of the text or a NUL, strictly left to right without
// precedence: 2+3*4 is 20. Variables are a capital letter and a fixed number of digits: V, P, S
// and the flags E, F three digits, T four, G one. Arithmetic wraps at 32 bits; division and
// remainder by 0 give 0; "R" + up to seven digits draws a random number modulo that number (0
// for R0).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "script/variable_store.h"

namespace hotaru {

// What expressions read, and where their errors go.
class CalculatorEnv {
 public:
  virtual ~CalculatorEnv() = default;
  virtual int32_t ValueAt(int flatIndex) = 0;  // flatIndex is always inside the store
  virtual bool FlagSet(FlagSpace space, int number) = 0;
  virtual int32_t DrawRandom() = 0;  // 0 to 32767
  // A character the calculator does not know, at offset `at` of `text`; the expression is 0.
  virtual void BadExpression(std::string_view text, size_t at) = 0;
};

int32_t Calculate(std::string_view text, CalculatorEnv& env);

// One item of an assignment list: a target, one character taken as the "=", an expression.
struct AssignmentItem {
  std::string_view text;        // the whole item
  bool valid = false;           // false: not a target (unknown letter, digits missing, no "=")
  bool isFlag = false;
  int valueIndex = 0;           // flat value index, when !isFlag
  FlagSpace flagSpace = FlagSpace::E;
  int flagNumber = 0;           // when isFlag
  std::string_view expression;  // when valid
};

// Upper-cases and removes blanks (space, tab, full-width blank), up to a NUL.
std::string NormalizeAssignment(std::string_view text);
// The items of a normalized list (split at ";"; empty items are dropped). Views into `list`.
std::vector<AssignmentItem> SplitAssignments(std::string_view list);

// A condition's text as it is tested: one leading "(" skipped, then at most 100 characters up to
// the first ")", upper-cased, blanks dropped.
std::string NormalizeCondition(std::string_view text);

// One comparison of a condition: the texts its two expressions start at and its operator ("=",
// "==", "!", "!=", "<", "<=", ">", ">="; also "&", "|" or "," where a comparison operator was
// expected; empty when there is none, and then `right` is empty too). Returns its truth.
using CompareFn =
    std::function<bool(std::string_view left, std::string_view op, std::string_view right)>;

// Walks the comparisons of a normalized condition left to right and gives the condition's truth:
// "&" after a false comparison gives false at once, "|" after a true one true at once, otherwise
// the last comparison reached decides. A comparison without an operator ends the walk: false.
// With `complete` the short cuts are not taken (to look at every comparison).
bool WalkCondition(std::string_view condition, const CompareFn& compare, bool complete = false);

// The comparison of two values by an operator of WalkCondition; false for a non-comparison.
bool CompareValues(std::string_view op, int32_t left, int32_t right);

// The checks of script text without running it: a message per problem, empty when fine.
std::vector<std::string> ExpressionProblems(std::string_view text);
std::vector<std::string> AssignmentProblems(std::string_view text);
std::vector<std::string> ConditionProblems(std::string_view text);

}  // namespace hotaru
