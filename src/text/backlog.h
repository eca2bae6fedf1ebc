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

// The viewer: a dark glass panel of 460x420 at 40,20 over the screen showing 22 complete lines,
// the newest at the bottom, with arrows to scroll back and forward by 4 lines.
void OpenBacklog(GameState& state);
void CloseBacklog(GameState& state);
// delta > 0 scrolls back (older lines), otherwise forward; refused past the oldest page.
void ScrollBacklog(GameState& state, int delta);
// A left click while open: the up arrow scrolls back, the down arrow forward, elsewhere redraws.
void BacklogClick(GameState& state, int x, int y);

}  // namespace hotaru
