/*
 * Turns the argument text of the picture commands into typed requests. Picture arguments are read
 * as a name and then flags, and figure clearing as a leading number and a closing side letter. The
 * direct and scroll arguments are split into comma fields by SplitFields. Each parser reads only
 * its argument and returns a new request.
 */
#include "script/picture_arguments.h"

#include <algorithm>
#include <vector>

#include "common/number_text.h"

namespace hotaru {
namespace {

constexpr size_t kMaxPictureName = 64;
constexpr size_t kFlagScanEnd = 64;  // flags are read up to character position 63
constexpr int kMaxTransitionNumber = 100000;

// There is always at least one field. Empty text gives one empty field, "a,,b" gives three fields
// with an empty middle one, and a trailing comma gives an empty last field.
std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

}  // namespace

PictureRequest ParsePictureArgument(std::string_view argument) {
  PictureRequest picture;
  size_t i = 0;
  bool hasFlags = false;
  // The name also stops at 64 bytes with no stop character. In that case hasFlags stays false and
  // no flags are read.
  for (; i < argument.size() && picture.Name.size() < kMaxPictureName; ++i) {
    const char c = argument[i];
    if (c == ' ' || c == ',') {
      hasFlags = true;
      break;
    }
    if (c == ']' || c == '\0') break;
    picture.Name += c;
  }
  if (!hasFlags) return picture;
  // Flags are read after the blank or comma. For example, "BG01 12L" gives the name "BG01",
  // Transition 12 and Position 'L'. A later number overwrites an earlier one.
  for (size_t p = i + 1; p < argument.size() && p < kFlagScanEnd;) {
    const char c = argument[p];
    if (c == ']' || c == '\0') break;
    if (c >= '0' && c <= '9') {
      // Digits are added only while the value is below 100000, which keeps the value well inside
      // int.
      int value = 0;
      while (p < argument.size() && p < kFlagScanEnd && argument[p] >= '0' && argument[p] <= '9' &&
             value < kMaxTransitionNumber)
        value = value * 10 + (argument[p++] - '0');
      picture.Transition = value;
      continue;
    }
    if (c == 'L' || c == 'l') picture.Position = 'L';
    if (c == 'R' || c == 'r') picture.Position = 'R';
    ++p;
  }
  return picture;
}

ClearFiguresRequest ParseClearFiguresArgument(std::string_view argument) {
  ClearFiguresRequest clear;
  // Only the last character names the side. "30R" gives Transition 30 and Side 'R'. An empty
  // argument leaves both at 0.
  const char last = argument.empty() ? 0 : argument.back();
  if (last == 'L' || last == 'l') clear.Side = 'L';
  if (last == 'R' || last == 'r') clear.Side = 'R';
  for (size_t i = 0; i < argument.size() && argument[i] >= '0' && argument[i] <= '9'; ++i)
    clear.Transition = std::min(clear.Transition * 10 + (argument[i] - '0'), kMaxTransitionNumber);
  return clear;
}

DirectRequest ParseDirectArgument(std::string_view argument) {
  const auto fields = SplitFields(argument);
  DirectRequest direct;
  // SplitFields always gives fields[0]. Name is a view into argument, so the argument text must
  // outlive the request.
  direct.Name = fields[0].substr(0, 32);
  if (fields.size() > 1) direct.Milliseconds = ParseLenientInt(fields[1]);
  if (fields.size() > 2) direct.X = ParseLenientInt(fields[2]);
  if (fields.size() > 3) direct.Y = ParseLenientInt(fields[3]);
  return direct;
}

ScrollRequest ParseScrollArgument(std::string_view argument) {
  const auto fields = SplitFields(argument);
  // A missing index falls back to the last field. For example, "bg,2" gives Direction, Period and
  // Transition all from "2".
  auto field = [&](size_t i) { return fields[std::min(i, fields.size() - 1)]; };
  ScrollRequest scroll;
  scroll.Name = std::string(field(0));
  scroll.Direction = ParseLenientInt(field(1));
  scroll.Period = ParseLenientInt(field(2));
  scroll.Transition = ParseLenientInt(field(3));
  return scroll;
}

}  // namespace hotaru
