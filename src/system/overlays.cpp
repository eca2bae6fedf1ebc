/*
 * Registers three overlays with the screen table: the tool bar's pop-up menu, the yes/no prompt
 * and the backlog viewer. Each overlay is a set of callbacks. IsOpen reads a field of GameState to
 * say whether the overlay is showing, and the pointer, press, wheel and action handlers receive
 * input while it is. An action handler returns true when it consumes the action and false when it
 * lets the action reach what lies below. BacklogAction returns false for held skip and for the
 * controller's clicks.
 */
#include "system/overlays.h"

#include "shell/game_state.h"
#include "system/prompt.h"
#include "system/screens.h"
#include "system/toolbar.h"
#include "text/backlog.h"

namespace hotaru {
namespace {

// Answers true for every state, so the prompt claims HoldsIdle unconditionally and the backlog
// claims both HoldsIdle and HoldsTimer.
bool Always(const GameState&) {
  return true;
}

// --- The pop-up menu of "終了" --------------------------------------------------------------

bool MenuOpen(const GameState& state) {
  return state.Input.MenuOpen;
}

// The button is ignored: both mouse buttons go to MenuMouseDown at the pointer position.
void MenuPress(GameState& state, MouseButton, int x, int y) {
  MenuMouseDown(state, x, y);
}

// Esc closes the menu, as menus do; Enter clicks it at the pointer.
bool MenuAction(GameState& state, PlayerAction action) {
  if (action == PlayerAction::KeyCancel) {
    CloseMenu(state);
    return true;
  }
  // Every other action goes to TakeKeys, whose result decides whether the action counts as
  // consumed.
  return TakeKeys(state, action);
}

// --- The yes/no prompt ----------------------------------------------------------------------

bool PromptOpen(const GameState& state) {
  return state.PromptKind != kPromptNone;
}

// The position is ignored because the choice comes from PromptYes, which PromptHover keeps
// current. A right click passes true, so PromptClick closes the prompt without acting.
void PromptPress(GameState& state, MouseButton button, int, int) {
  PromptClick(state, button == MouseButton::Right);
}

// --- The backlog viewer ---------------------------------------------------------------------

bool BacklogOpen(const GameState& state) {
  return state.Text.BacklogOpen;
}

// The right button closes the viewer. Any other button is passed with its position to
// BacklogClick.
void BacklogPress(GameState& state, MouseButton button, int x, int y) {
  if (button == MouseButton::Right)
    CloseBacklog(state);
  else
    BacklogClick(state, x, y);
}

// Backspace closes it; Enter, Esc, Space, Ctrl and the arrows do nothing while it is open. Shift
// (held skip) and the controller's clicks reach the story below.
bool BacklogAction(GameState& state, PlayerAction action) {
  switch (action) {
    case PlayerAction::Backlog:
      CloseBacklog(state);
      return true;
    case PlayerAction::SkipWhileHeld:
    case PlayerAction::LeftClick:
    case PlayerAction::RightClick:
      return false;
    // Returning true swallows every other action, so it never reaches the story under the viewer.
    default:
      return true;
  }
}

}  // namespace

void RegisterSystemOverlays(ScreenTable& table) {
  // The menu sets no HoldsIdle or HoldsTimer and ignores the wheel; its keys pass through
  // MenuAction first.
  AddOverlay(table, {.Name = "menu",
                     .Rank = kRankMenu,
                     .IsOpen = MenuOpen,
                     .Popup = true,
                     .PointerMove = MenuMouseMove,
                     .Press = MenuPress,
                     .Wheel = IgnoreWheel,
                     .Action = MenuAction});
  // Keys go straight to TakeKeys. Unlike the menu, Esc gets no handling of its own here.
  AddOverlay(table, {.Name = "prompt",
                     .Rank = kRankPrompt,
                     .IsOpen = PromptOpen,
                     .Popup = true,
                     .HoldsIdle = Always,
                     .PointerMove = PromptHover,
                     .Press = PromptPress,
                     .Wheel = IgnoreWheel,
                     .Action = TakeKeys});
  // The backlog is not a popup. The pointer is ignored while the wheel scrolls the backlog.
  AddOverlay(table, {.Name = "backlog",
                     .Rank = kRankBacklog,
                     .IsOpen = BacklogOpen,
                     .HoldsIdle = Always,
                     .HoldsTimer = Always,
                     .PointerMove = IgnorePointer,
                     .Press = BacklogPress,
                     .Wheel = ScrollBacklog,
                     .Action = BacklogAction});
}

}  // namespace hotaru
