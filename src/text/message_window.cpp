#include "text/message_window.h"

#include "shell/game_state.h"

namespace hotaru {

void ClearPage(GameState& state) {
  for (auto& line : state.Text.PageText) line.fill(0);
  for (auto& line : state.Text.PageColours) line.fill(0);
  state.Text.PageEmpty = true;
  state.Text.TextCursor = {};
  state.Text.LargeFont = false;
  state.Text.TextColour = 0;
  state.Text.PageCharCount = 0;
}

void AnimateWaitCursor(GameState&) {}

void CloseWindowChoice(GameState&) {}

}  // namespace hotaru
