/*
 * Walks a text view as NUL-separated lines, counting the lines it hands out, and splits
 * comma-separated lines into fields for the screens' parsers.
 */
#include "script/definition_text.h"

#include <algorithm>

namespace hotaru {

std::string_view DefinitionText::NextLine() {
  if (pos_ >= text_.size()) return {};
  const size_t end = std::min(text_.find('\0', pos_), text_.size());
  const std::string_view line = text_.substr(pos_, end - pos_);
  // The last line may end without a NUL; pos_ then passes the size, and every later call gives the
  // empty text.
  pos_ = end + 1;
  ++lineNumber_;
  return line;
}

std::string_view DefinitionText::NextDataLine() {
  while (LinesLeft()) {
    const std::string_view line = NextLine();
    if (!line.empty()) return line;
  }
  return {};
}

std::string GetField(std::string_view line, int n) {
  if (n < 0) return {};
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    const size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
  const size_t end = line.find(',', start);
  // GetField("a,b,c", 1) is b, and asking for a field past the last comma gives the empty text.
  return std::string(line.substr(start, end == std::string_view::npos ? line.npos : end - start));
}

int FieldCount(std::string_view line) {
  return 1 + int(std::count(line.begin(), line.end(), ','));
}

bool IsCleanLenientNumber(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) ++i;
  const size_t digits = i;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') ++i;
  // Leading blanks and one sign are allowed, then at least one digit and nothing else: " -12"
  // passes, while "12 " and "+" do not.
  return i > digits && i == field.size();
}

}  // namespace hotaru
