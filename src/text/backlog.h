// The backlog text: every character typed into the message window is appended to the current
// line; a line ends at a wrap, at the end of a script text line and at a page wait. 200 complete
// lines are kept (oldest first); the 201st drops the oldest. Lines are NUL-ended Shift-JIS in
// 60-byte slots, so a line keeps at most 59 bytes: the bytes past that are dropped, never a half
// of a double-byte character.
#pragma once

#include <cstdint>
#include <string_view>

namespace hotaru {

struct GameState;

// Appends one byte to the current line (dropped once the line is full).
void AppendBacklog(GameState& state, uint8_t byte);
// Ends the current line and starts an empty one.
void CloseBacklogLine(GameState& state);
// Line i (0 = oldest complete line; BacklogCount = the line being written), without its NUL.
std::string_view BacklogLine(const GameState& state, int i);

}  // namespace hotaru
