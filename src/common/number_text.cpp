/*
 * Two decimal parsers for script text: a strict one that accepts only a sign and digits that fit
 * int32_t, and a lenient one that reads what digits it finds and wraps.
 */
#include "common/number_text.h"

namespace hotaru {

std::optional<int32_t> ParseStrictInt(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - '0');
    // One above INT32_MAX is let through so "-2147483648" parses; stopping here also keeps
    // magnitude from overflowing on long digit runs.
    if (magnitude > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (!negative && magnitude > INT32_MAX) return std::nullopt;
  return int32_t(negative ? -magnitude : magnitude);
}

int32_t ParseLenientInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, and so does the negation below.
    value = value * 10u + uint32_t(text[i] - '0');
  }
  return int32_t(negative ? 0u - value : value);
}

}  // namespace hotaru
