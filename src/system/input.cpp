#include "system/input.h"

#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "tools/dev_trace.h"

namespace hotaru {

// The message-window buttons, skip, auto, choices and the backlog arrive with the player's
// input handling; until then only the tool bar's way out works.
void HandleInput(GameState& state, const InputEvent& event) {
  switch (event.type) {
    case InputEvent::Type::Menu:
      if (event.menu == MenuItem::Exit) CloseMainWindow(state);
      else Trace(state, 3, "not yet: menu title");
      break;
    case InputEvent::Type::Toolbar:
      if (event.toolbar != ToolbarButton::Quit) Trace(state, 3, "not yet: toolbar");
      break;
    default: break;
  }
}

}  // namespace hotaru
