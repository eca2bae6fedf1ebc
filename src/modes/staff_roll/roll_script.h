// The staff roll's own script language, line by line. A roll script is a script entry ("roll%d")
// run by the roll instead of the executor: a line starting with "*" is a command, one starting
// with ";" a comment, an empty line only moves to the next text line, anything else is text.
// Pure: lines in, parsed lines out.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hotaru {

enum class RollCommand { Gra, Music, Pos, Wait, Put, Era, End, Type, Dark, Click, Sepia, Unknown };

struct RollLine {
  enum class Kind { Text, Empty, Comment, Command };
  Kind kind = Kind::Empty;
  RollCommand command = RollCommand::Unknown;
  std::string_view keyword;   // the command word as written (for the trace)
  std::string_view argument;  // after the word and its blanks; the whole line for text
  // Numbers read as decimal (leading blanks, a sign, digits; 0 when there are none): the n of
  // music, wait, type and dark; x and y of pos (y after the first comma, 0 without one).
  int32_t first = 0, second = 0;
};

// The keyword of a command is the run of letters after "*", matched exactly (lower case).
RollLine ParseRollLine(std::string_view line);

// The keyword of a command as the trace names it.
std::string_view RollCommandName(RollCommand command);

// One character of a roll text line: its code (the two bytes of a double-byte character high
// byte first, or the one byte) and its bytes. Blanks (the full-width blank 0x8140 and the
// ASCII blank) have code 0: they take a place and draw nothing.
struct RollCharacter {
  uint16_t code = 0;
  std::string_view bytes;
};
std::vector<RollCharacter> SplitRollText(std::string_view text);

}  // namespace hotaru
