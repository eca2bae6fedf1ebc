/*
 * Parses staff roll script lines. The first byte of a line sets its kind. A command's keyword is
 * looked up in a fixed table, and its argument is read as up to two decimal numbers. A text line
 * is cut into Shift-JIS characters with their codes.
 */
#include "modes/staff_roll/roll_script.h"

#include <array>
#include <utility>

#include "common/number_text.h"
#include "common/sjis.h"

namespace hotaru {
namespace {

constexpr std::array<std::pair<std::string_view, RollCommand>, 11> kRollCommands = {{
    {"gra", RollCommand::Gra},
    {"music", RollCommand::Music},
    {"pos", RollCommand::Pos},
    {"wait", RollCommand::Wait},
    {"put", RollCommand::Put},
    {"era", RollCommand::Era},
    {"end", RollCommand::End},
    {"type", RollCommand::Type},
    {"dark", RollCommand::Dark},
    {"click", RollCommand::Click},
    {"sepia", RollCommand::Sepia},
}};

bool IsWordByte(char c) {
  // The underscore counts as a word byte along with the letters.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

RollLine ParseRollLine(std::string_view line) {
  RollLine out;
  out.argument = line;
  // An empty line keeps the kind Empty and an empty argument.
  if (line.empty()) return out;
  if (line[0] == ';') {
    out.kind = RollLine::Kind::Comment;
    return out;
  }
  if (line[0] != '*') {
    out.kind = RollLine::Kind::Text;
    return out;
  }
  out.kind = RollLine::Kind::Command;
  size_t end = 1;
  while (end < line.size() && IsWordByte(line[end])) ++end;
  out.keyword = line.substr(1, end - 1);
  size_t arg = end;
  while (arg < line.size() && (line[arg] == ' ' || line[arg] == '\t')) ++arg;
  out.argument = line.substr(arg);
  // A keyword not in the table leaves the command Unknown.
  for (const auto& [word, command] : kRollCommands) {
    if (word == out.keyword) out.command = command;
  }
  // Both numbers are read for every command: "*pos 10, 20" gives keyword "pos", argument "10, 20",
  // first 10 and second 20.
  out.first = ParseLenientInt(out.argument);
  const size_t comma = out.argument.find(',');
  if (comma != std::string_view::npos) out.second = ParseLenientInt(out.argument.substr(comma + 1));
  return out;
}

std::string_view RollCommandName(RollCommand command) {
  for (const auto& [word, c] : kRollCommands) {
    if (c == command) return word;
  }
  return "?";
}

std::vector<RollCharacter> SplitRollText(std::string_view text) {
  std::vector<RollCharacter> out;
  for (size_t pos = 0; pos < text.size();) {
    const size_t n = sjis::CharLength(text, pos);
    RollCharacter c;
    c.bytes = text.substr(pos, n);
    // The double-byte character 0x82 0xA0 gives code 0x82A0.
    c.code =
        n == 2 ? uint16_t((uint8_t(text[pos]) << 8) | uint8_t(text[pos + 1])) : uint8_t(text[pos]);
    if (c.code == 0x8140 || c.code == ' ') c.code = 0;
    out.push_back(c);
    pos += n;
  }
  return out;
}

}  // namespace hotaru
