#include "script/expression.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "common/sjis.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "tools/dev_trace.h"

namespace hotaru {
namespace {

constexpr std::string_view kBadExpression = "\x96\xb3\x8c\xf8\x90\x94\x8e\xae";  // 無効数式
constexpr std::string_view kBadAssignment = "\x91\xe3\x93\xfc\x83\x47\x83\x89\x81\x5b";  // 代入エラー
constexpr int kRandomDigits = 7;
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

// Value spaces by letter: flat base and digit count; base < 0 when the letter is no value.
struct ValueSpace {
  int base = -1;
  int digits = 0;
};

ValueSpace ValueSpaceOf(char letter) {
  switch (letter) {
    case 'V': return {kValueV, 3};
    case 'P': return {kValueP, 3};
    case 'S': return {kValueS, 3};
    case 'G': return {kValueG, 1};
    default: return {};
  }
}

std::optional<FlagSpace> FlagSpaceOf(char letter, int& digits) {
  switch (letter) {
    case 'E': digits = 3; return FlagSpace::E;
    case 'F': digits = 3; return FlagSpace::F;
    case 'T': digits = 4; return FlagSpace::T;
    default: return std::nullopt;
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

// Upper-cases and removes blanks (space, tab, full-width blank), stopping at a NUL.
std::string NormalizeAssignment(std::string_view text) {
  text = text.substr(0, std::min(text.size(), text.find('\0')));
  std::string upper = sjis::UpperCase(text);
  std::string out;
  out.reserve(upper.size());
  for (size_t i = 0; i < upper.size();) {
    const uint8_t b = uint8_t(upper[i]);
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    const size_t len = lead && i + 1 < upper.size() ? 2 : 1;
    const std::string_view ch(upper.data() + i, len);
    if (ch != " " && ch != "\t" && ch != "\x81\x40") out.append(ch);
    i += len;
  }
  return out;
}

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

bool Compare(std::string_view op, int32_t left, int32_t right) {
  if (op == "=" || op == "==") return left == right;
  if (op == "!" || op == "!=") return left != right;
  if (op == "<") return left < right;
  if (op == "<=") return left <= right;
  if (op == ">") return left > right;
  if (op == ">=") return left >= right;
  return false;  // "&", "|", "," where a comparison was expected
}

}  // namespace

int32_t Evaluate(GameState& state, std::string_view text) {
  uint32_t acc = 0, cur = 0;
  char op = '+';
  size_t i = 0;
  auto invalid = [&]() {
    Trace(state, 3, kBadExpression);
    return 0;
  };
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
      case '_':
        if (i + 1 < text.size() && (text[i + 1] == '&' || text[i + 1] == '|' ||
                                    text[i + 1] == 'X')) {
          acc = Apply(acc, op, cur);
          cur = 0;
          op = text[i + 1];
          i += 2;
        } else {
          ++i;
        }
        continue;
      case 'R': {
        uint32_t modulus = 0;
        ++i;
        for (int k = 0; k < kRandomDigits && i < text.size() && IsDigit(text[i]); ++k, ++i) {
          modulus = modulus * 10u + uint32_t(text[i] - '0');
        }
        const uint32_t drawn = uint32_t(state.Random.Next());
        cur = modulus == 0 ? 0 : drawn % modulus;
        continue;
      }
      default:
        break;
    }
    if (ValueSpace space = ValueSpaceOf(c); space.base >= 0) {
      auto n = ReadDigits(text, i + 1, space.digits);
      if (!n) return invalid();
      cur = uint32_t(Value(state, space.base + *n));
      i += 1 + size_t(space.digits);
      continue;
    }
    int digits = 0;
    if (auto flags = FlagSpaceOf(c, digits)) {
      auto n = ReadDigits(text, i + 1, digits);
      if (!n) return invalid();
      cur = TestFlag(state, *flags, *n) ? 1 : 0;
      i += 1 + size_t(digits);
      continue;
    }
    return invalid();
  }
  return int32_t(Apply(acc, op, cur));
}

void Assign(GameState& state, std::string_view text) {
  const std::string list = NormalizeAssignment(text);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string_view item(list.data() + start, end - start);
    start = end + 1;
    if (item.empty()) continue;

    const char letter = item[0];
    int digits = 0;
    const ValueSpace space = ValueSpaceOf(letter);
    const auto flags = FlagSpaceOf(letter, digits);
    if (space.base >= 0) digits = space.digits;
    const auto n = (space.base >= 0 || flags) ? ReadDigits(item, 1, digits) : std::nullopt;
    // The target, then one character (the "="), then the expression.
    const size_t exprStart = 1 + size_t(digits) + 1;
    if (!n || item.size() < exprStart) {
      Trace(state, 3, kBadAssignment);
      continue;
    }
    const int32_t value = Evaluate(state, item.substr(exprStart));
    if (space.base >= 0) {
      SetValue(state, space.base + *n, value);
      if (space.base + *n == kValueS + SaveEnable) OnSaveEnableChanged(state);
    } else if (value == 0) {
      ClearFlag(state, *flags, *n);
    } else if (value == 1) {
      SetFlag(state, *flags, *n);
    } else {
      Trace(state, 3, kBadAssignment);
    }
  }
}

bool Test(GameState& state, std::string_view text) {
  size_t i = 0;
  if (!text.empty() && text[0] == '(') ++i;
  std::string raw;
  for (size_t copied = 0; i < text.size() && copied < kConditionLimit; ++i, ++copied) {
    const char c = text[i];
    if (c == ')' || c == '\0') break;
    if (c != ' ' && c != '\t') raw.push_back(c);
  }
  const std::string cond = sjis::UpperCase(raw);

  size_t p = 0;
  for (;;) {
    const int32_t left = Evaluate(state, std::string_view(cond).substr(std::min(p, cond.size())));
    const size_t q = FindConditionStop(cond, p + 1);
    if (q >= cond.size()) return false;  // no comparison operator
    size_t r = q + 1;
    std::string_view op(cond.data() + q, 1);
    if (r < cond.size() && cond[r] == '=') op = std::string_view(cond.data() + q, 2), ++r;
    const int32_t right = Evaluate(state, std::string_view(cond).substr(r));
    const size_t next = FindConditionStop(cond, r);
    const bool truth = Compare(op, left, right);
    if (next >= cond.size()) return truth;
    if (cond[next] == '&' && !truth) return false;
    if (cond[next] == '|' && truth) return true;
    p = next + 1;
  }
}

void GetMax(GameState& state, std::string_view argument) {
  const auto target = ReadDigits(argument, 1, 3);
  if (!target) {
    Trace(state, 3, kBadAssignment);
    return;
  }
  int32_t best = 0;
  for (size_t comma = argument.find(','); comma != std::string_view::npos;
       comma = argument.find(',', comma + 1)) {
    if (auto n = ReadDigits(argument, comma + 2, 3)) best = std::max(best, Value(state, kValueV + *n));
  }
  SetValue(state, kValueV + *target, best);
}

}  // namespace hotaru
