// Script expressions: the left-to-right integer calculator, assignment lists and conditions.
//
// An expression is read from its first character to the first stop character ("=", "<", ">",
// "!", "&", "|", ";", ",", "]"), the end of the text or a NUL. There is no precedence and there
// are no parentheses: 2+3*4 is 20. Variables are a capital letter and a fixed number of digits:
// V, P, S and the flags E, F three digits, T four, G one. Arithmetic wraps at 32 bits; division
// and remainder by 0 give 0. Errors never stop the game: they go to the developer trace
// (channel 3) as "無効数式" (bad expression) or "代入エラー" (bad assignment).
#pragma once

#include <cstdint>
#include <string_view>

namespace hotaru {

struct GameState;

// The value of an expression; 0 (and a trace message) when it holds a character the calculator
// does not know (a blank, a lower-case letter, a variable letter without all its digits, ...).
// "R" + digits draws from state.Random.
int32_t Evaluate(GameState& state, std::string_view text);

// An assignment list "target=expression;target=expression...". Letters are upper-cased and
// blanks (space, tab, full-width blank) removed first. Flags take 0 or 1 only.
void Assign(GameState& state, std::string_view text);

// A condition such as "(V001>=10&F002=1)": comparisons joined by "&" and "|", read left to
// right with short cuts (A&B|C is false as soon as A is false). A comparison without a
// comparison operator is false.
bool Test(GameState& state, std::string_view text);

// The command get_max: "Vttt,Vaaa,Vbbb...": Vttt = the largest of 0 and the listed values.
void GetMax(GameState& state, std::string_view argument);

}  // namespace hotaru
