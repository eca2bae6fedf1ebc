/*
 * Evaluates script expressions in one left-to-right pass, and builds assignment lists and
 * conditions on top of it. Calculate keeps an accumulator, the operand being read and a pending
 * operator, and folds them with Apply at each operator and at the end. Variable reads, random
 * draws and errors all go through the CalculatorEnv. The Problems functions run the same parsing
 * over CheckEnv, whose zero values and collected error messages turn a run into a check.
 */
#include "script/calculator.h"

#include <algorithm>

#include "common/sjis.h"

namespace hotaru {
namespace {

// R takes at most seven digits, and an eighth is read as an ordinary digit appended to the draw:
// R12345678 gives (draw mod 1234567) * 10 + 8.
constexpr int kRandomDigits = 7;
// The count includes the blanks that NormalizeCondition drops, so a condition written with blanks
// keeps fewer than 100 characters.
constexpr size_t kConditionLimit = 100;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Exactly `count` digits at text[pos]; nullopt when there are fewer.
std::optional<int> ReadDigits(std::string_view text, size_t pos, int count) {
  int n = 0;
  for (int k = 0; k < count; ++k) {
    if (pos + size_t(k) >= text.size() || !IsDigit(text[pos + size_t(k)])) return std::nullopt;
    n = n * 10 + (text[pos + size_t(k)] - '0');
  }
  return n;
}

struct VariableKind {
  int digits = 0;  // 0: the letter names nothing
  bool isFlag = false;
  int valueBase = 0;
  FlagSpace flagSpace = FlagSpace::E;
};

VariableKind VariableKindOf(char letter) {
  switch (letter) {
    case 'V': return {3, false, kValueV};
    case 'P': return {3, false, kValueP};
    case 'S': return {3, false, kValueS};
    case 'G': return {1, false, kValueG};
    case 'E': return {3, true, 0, FlagSpace::E};
    case 'F': return {3, true, 0, FlagSpace::F};
    case 'T': return {4, true, 0, FlagSpace::T};
    default: return {};
  }
}

bool IsStop(char c) {
  switch (c) {
    case '=': case '<': case '>': case '!': case '&': case '|': case ';': case ',': case ']':
      return true;
    default:
      return false;
  }
}

// acc op cur with 32-bit wrapping; division truncates toward zero, remainder takes the sign of
// the dividend, and both give 0 for a divisor of 0 (and never trap on INT_MIN / -1).
uint32_t Apply(uint32_t acc, char op, uint32_t cur) {
  const int32_t a = int32_t(acc), b = int32_t(cur);
  switch (op) {
    case '+': return acc + cur;
    case '-': return acc - cur;
    case '*': return acc * cur;
    case '/':
      if (b == 0) return 0;
      // Negating through unsigned wrap keeps INT_MIN / -1 from trapping; it yields INT_MIN.
      // Otherwise -7 / 2 is -3 and -7 % 2 is -1.
      if (b == -1) return 0u - acc;
      return uint32_t(a / b);
    case '%':
      if (b == 0 || b == -1) return 0;
      return uint32_t(a % b);
    case '&': return acc & cur;
    case '|': return acc | cur;
    case 'X': return acc ^ cur;
  }
  return acc;
}

// These are the expression stops without ';' and ']', the characters a condition is cut at: the
// comparison operators and the connectors.
bool IsConditionStop(char c) {
  switch (c) {
    case '!': case '&': case ',': case '<': case '=': case '>': case '|':
      return true;
    default:
      return false;
  }
}

// The first condition stop at or after `from`, or text.size() for the end.
size_t FindConditionStop(std::string_view text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (IsConditionStop(text[i])) return i;
  }
  return text.size();
}

// Shift-JIS text in single quotes, as UTF-8, for messages.
std::string Quoted(std::string_view sjisText) {
  std::string out;
  out.push_back('\'');
  out += sjis::ToUtf8Lossy(sjisText);
  out.push_back('\'');
  return out;
}

// An environment of zeros that keeps the errors, for the checks.
class CheckEnv : public CalculatorEnv {
 public:
  int32_t ValueAt(int) override { return 0; }
  bool FlagSet(FlagSpace, int) override { return false; }
  int32_t DrawRandom() override { return 0; }
  void BadExpression(std::string_view text, size_t at) override {
    // The quote runs from the start, through the bad character, to the next stop; the column is
    // 1-based.
    size_t end = at + 1;
    while (end < text.size() && text[end] != '\0' && !IsStop(text[end])) ++end;
    problems.push_back("expression " + Quoted(text.substr(0, end)) + ": " +
                       Quoted(text.substr(at, sjis::CharLength(text, at))) + " at column " +
                       std::to_string(at + 1) + " makes it 0");
  }
  std::vector<std::string> problems;
};

}  // namespace

int32_t Calculate(std::string_view text, CalculatorEnv& env) {
  // 2+3*4: cur 2, then '+' folds acc to 2; cur 3, then '*' folds acc to 5 with the pending '+';
  // cur 4, and the end folds 5*4 = 20. A leading '-' folds 0+0 first, so -5 is 0-5.
  uint32_t acc = 0, cur = 0;
  char op = '+';
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    const char c = text[i];
    if (IsDigit(c)) {
      cur = cur * 10u + uint32_t(c - '0');
      ++i;
      continue;
    }
    if (IsStop(c)) break;
    switch (c) {
      case '+': case '-': case '*': case '/': case '%':
        acc = Apply(acc, op, cur);
        cur = 0;
        op = c;
        ++i;
        continue;
      // '&' and '|' are stops, so the bitwise operators are written _&, _| and _X. The pair is
      // consumed together, so the stop test never sees the second character.
      case '_':
        if (i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1] == '|' ||
                                    text[i + 1] == 'X')) {
          acc = Apply(acc, op, cur);
          cur = 0;
          op = text[i + 1];
          i += 2;
        } else {
          ++i;  // "_" before anything else is ignored
        }
        continue;
      // The draw replaces cur instead of extending it, so 5R10 gives the draw mod 10. The env is
      // asked for a draw even for R0.
      case 'R': {
        uint32_t modulus = 0;
        ++i;
        for (int k = 0; k < kRandomDigits && i < text.size() && IsDigit(text[i]); ++k, ++i) {
          modulus = modulus * 10u + uint32_t(text[i] - '0');
        }
        const uint32_t drawn = uint32_t(env.DrawRandom());
        cur = modulus == 0 ? 0 : drawn % modulus;
        continue;
      }
      default:
        break;
    }
    const VariableKind kind = VariableKindOf(c);
    const auto n = kind.digits > 0 ? ReadDigits(text, i + 1, kind.digits) : std::nullopt;
    if (!n) {
      env.BadExpression(text, i);
      return 0;
    }
    cur = kind.isFlag ? (env.FlagSet(kind.flagSpace, *n) ? 1u : 0u)
                      : uint32_t(env.ValueAt(kind.valueBase + *n));
    // Only the fixed digit count is skipped: V0123 reads V012, and the digit branch then appends
    // the 3, giving value*10 + 3.
    i += 1 + size_t(kind.digits);
  }
  return int32_t(Apply(acc, op, cur));
}

std::string NormalizeAssignment(std::string_view text) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  const std::string upper = sjis::UpperCase(text);
  std::string out;
  out.reserve(upper.size());
  for (size_t i = 0; i < upper.size();) {
    const uint8_t b = uint8_t(upper[i]);
    // Shift-JIS characters are stepped over whole, so 0x81 0x40 is dropped only when it starts a
    // character. In 0x82 0x81 0x40 the 0x81 is a trail byte, and the 0x40 is kept.
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const size_t len = lead && i + 1 < upper.size() ? 2 : 1;
    const std::string_view ch(upper.data() + i, len);
    if (ch != " " && ch != "\t" && ch != "\x81\x40") out.append(ch);
    i += len;
  }
  return out;
}

std::vector<AssignmentItem> SplitAssignments(std::string_view list) {
  std::vector<AssignmentItem> items;
  size_t start = 0;
  // The <= makes sure the piece after the last ';', or the whole list when there is none, is also
  // taken.
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    AssignmentItem item;
    item.text = list.substr(start, end - start);
    start = end + 1;
    if (item.text.empty()) continue;
    const VariableKind kind = VariableKindOf(item.text[0]);
    const auto n = kind.digits > 0 ? ReadDigits(item.text, 1, kind.digits) : std::nullopt;
    // The character after the digits is taken as the '=' without a check: V001=5 gives expression
    // 5, V001 alone is invalid, and V001= is valid with an empty expression, which gives 0.
    const size_t exprStart = 1 + size_t(kind.digits) + 1;  // the target, then the "="
    if (n && item.text.size() >= exprStart) {
      item.valid = true;
      item.isFlag = kind.isFlag;
      item.valueIndex = kind.valueBase + *n;
      item.flagSpace = kind.flagSpace;
      item.flagNumber = *n;
      item.expression = item.text.substr(exprStart);
    }
    items.push_back(item);
  }
  return items;
}

std::string NormalizeCondition(std::string_view text) {
  size_t i = 0;
  if (!text.empty() && text[0] == '(') ++i;
  std::string raw;
  for (size_t copied = 0; i < text.size() && copied < kConditionLimit; ++i, ++copied) {
    const char c = text[i];
    if (c == ')' || c == '\0') break;
    if (c != ' ' && c != '\t') raw.push_back(c);
  }
  return sjis::UpperCase(raw);
}

bool WalkCondition(std::string_view cond, const CompareFn& compare, bool complete) {
  size_t p = 0;
  bool result = true;
  bool decided = false;
  for (;;) {
    const std::string_view left = cond.substr(std::min(p, cond.size()));
    // Searching from one past the start keeps the left expression's first character from being
    // taken as the operator.
    const size_t q = FindConditionStop(cond, p + 1);
    if (q >= cond.size()) {
      // The callback's answer is ignored here. The walk gives false unless complete mode already
      // fixed the result at a short cut.
      compare(left, {}, {});
      return decided ? result : false;
    }
    size_t r = q + 1;
    std::string_view op = cond.substr(q, 1);
    if (r < cond.size() && cond[r] == '=') op = cond.substr(q, 2), ++r;
    const bool truth = compare(left, op, cond.substr(r));
    const size_t next = FindConditionStop(cond, r);
    if (!decided) result = truth;
    if (next >= cond.size()) return result;
    // Any other stop between comparisons only separates them. In V001=1&V002=2|V003=3, a false
    // first comparison gives false at once, even when V003=3 holds.
    if ((cond[next] == '&' && !truth) || (cond[next] == '|' && truth)) {
      if (!complete) return truth;
      decided = true;
    }
    p = next + 1;
  }
}

bool CompareValues(std::string_view op, int32_t left, int32_t right) {
  if (op == "=" || op == "==") return left == right;
  if (op == "!" || op == "!=") return left != right;
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == ">") return left > right;
  if (op == ">=") return left >= right;
  return false;
}

std::vector<std::string> ExpressionProblems(std::string_view text) {
  CheckEnv env;
  Calculate(text, env);
  return env.problems;
}

std::vector<std::string> AssignmentProblems(std::string_view text) {
  CheckEnv env;
  const std::string list = NormalizeAssignment(text);
  for (const AssignmentItem& item : SplitAssignments(list)) {
    if (!item.valid) {
      env.problems.push_back(Quoted(item.text) + " assigns to no variable");
      continue;
    }
    Calculate(item.expression, env);
  }
  return env.problems;
}

std::vector<std::string> ConditionProblems(std::string_view text) {
  CheckEnv env;
  const std::string cond = NormalizeCondition(text);
  // Complete mode and an always-false callback visit every comparison. A trailing '&' leaves an
  // empty last part, which is reported as having no comparison.
  WalkCondition(
      cond,
      [&](std::string_view left, std::string_view op, std::string_view right) {
        // The left side is checked before the operator test, so errors in a final part without a
        // comparison are still reported.
        Calculate(left, env);
        if (op.empty()) {
          env.problems.push_back("condition " + Quoted(cond) +
                                 " has a part without a comparison: always false");
          return false;
        }
        Calculate(right, env);
        if (op[0] == '&' || op[0] == '|' || op[0] == ',') {
          env.problems.push_back("condition " + Quoted(cond) + ": " + Quoted(op) +
                                 " is no comparison: always false");
        }
        return false;
      },
      true);
  return env.problems;
}

}  // namespace hotaru
