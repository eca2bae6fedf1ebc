// The message window as the main loop and the timer use it. (Text output, the page and the
// name plate arrive with the story; until then these keep the state consistent.)
#pragma once

namespace hotaru {

struct GameState;

// New page: clears the page text and shows the window.
void ClearPage(GameState& state);
// Draws the next frame of the wait cursor (on every timer tick while waiting without auto).
void AnimateWaitCursor(GameState& state);
// Closes the choice list shown in the message window and restores the screen.
void CloseWindowChoice(GameState& state);

}  // namespace hotaru
