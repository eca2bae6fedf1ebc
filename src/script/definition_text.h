// The text of a definition list as bytes: NUL-ended lines of comma-separated fields. Pure
// reading shared by the screens' parsers, the tools and the fuzz targets.
//
// Blank (empty) lines carry nothing in a definition list and are skipped everywhere; only the
// rolls, which read their list as a script of lines, give them a meaning (see ReadDefLine).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hotaru {

// Reads the lines of a list in order.
class DefinitionText {
 public:
  explicit DefinitionText(std::string_view text) : text_(text) {}

  // True while lines are left (a list without its last NUL still ends with a line).
  bool LinesLeft() const { return pos_ < text_.size(); }
  // The next line without its NUL, empty lines included; the empty text at the end.
  std::string_view NextLine();
  // The next line that is not empty; the empty text at the end.
  std::string_view NextDataLine();
  // 1-based number of the line NextLine returned last (0 before the first).
  int LineNumber() const { return lineNumber_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int lineNumber_ = 0;
};

// Field n (from 0) of a comma-separated line; the empty text when the line has fewer fields.
// Nothing is trimmed.
std::string GetField(std::string_view line, int n);
// How many fields a line has (an empty line has one, empty field).
int FieldCount(std::string_view line);

// A fault of a list's text that the game passes over, found by a tool's check.
struct DefinitionProblem {
  int line = 0;  // 1-based, counting every NUL-ended line
  std::string message;
};

// True when a field reads as a number under the lenient conversion without leaving anything
// unread (leading blanks, an optional sign, digits).
bool IsCleanLenientNumber(std::string_view field);

}  // namespace hotaru
