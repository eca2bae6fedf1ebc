#include "system/input.h"

#include "audio/sound.h"
#include "shell/game_state.h"
#include "system/screens.h"
#include "system/skip_auto.h"
#include "system/toolbar.h"

namespace hotaru {
namespace {

// The topmost open overlay with a handler for this event, or null (the event goes to the mode).
template <auto Handler>
const OverlayRow* Taker(const GameState& state) {
  for (const OverlayRow& row : state.Tables.Screens.Overlays)
    if (row.*Handler && row.IsOpen(state)) return &row;
  return nullptr;
}

void ClickAtPointer(GameState& state, MouseButton button) {
  PBMouseDown(state, button, state.Input.PointerX, state.Input.PointerY);
  PBMouseUp(state, button, state.Input.PointerX, state.Input.PointerY);
}

}  // namespace

// Every handler below asks the overlays top first, then the row of the current game mode; the
// checks that come before, between or after them are the game's rules for that event.

void PBMouseMove(GameState& state, int x, int y) {
  InputState& in = state.Input;
  in.PointerX = x;
  in.PointerY = y;
  if (state.Settings.SMode == 1) ThePlatform().SetToolbarShown(ToolbarWantedAt(x, y));
  if (state.EffectBusy || state.TransitionRunning) return;
  if (const OverlayRow* row = Taker<&OverlayRow::PointerMove>(state))
    return row->PointerMove(state, x, y);
  if (const auto move = CurrentMode(state).PointerMove) move(state, x, y);
}

void PBMouseDown(GameState& state, MouseButton button, int x, int y) {
  InputState& in = state.Input;
  // The game surface and the pointer share one space here, so the offsets stay 0.
  in.PointerOffsetX = 0;
  in.PointerOffsetY = 0;
  if (state.TransitionRunning) {
    state.SkipRequest = 1;
    return;
  }
  const OverlayRow* row = Taker<&OverlayRow::Press>(state);
  if (row && row->Popup) return row->Press(state, button, x, y);
  if (state.EffectBusy) return;

  if (state.ClickWait != 4 && state.ClickDebounce < 3) StopVoice(state);

  if (row) return row->Press(state, button, x, y);
  if (const auto press = CurrentMode(state).Press) press(state, button, x, y);
}

void PBMouseUp(GameState& state, MouseButton button, int x, int y) {
  if (const OverlayRow* row = Taker<&OverlayRow::Release>(state))
    return row->Release(state, button, x, y);
  if (const auto release = CurrentMode(state).Release) release(state, button, x, y);
}

void PBDblClick(GameState& state, int x, int y) {
  if (state.EffectBusy || state.TransitionRunning) return;
  if (const OverlayRow* row = Taker<&OverlayRow::DoubleClick>(state))
    return row->DoubleClick(state, x, y);
  if (const auto click = CurrentMode(state).DoubleClick) click(state, x, y);
}

void FormMouseWheel(GameState& state, int delta) {
  if (state.EffectBusy || state.TransitionRunning || delta == 0) return;
  if (const OverlayRow* row = Taker<&OverlayRow::Wheel>(state)) return row->Wheel(state, delta);
  if (const auto wheel = CurrentMode(state).Wheel) wheel(state, delta);
}

void PerformAction(GameState& state, PlayerAction action, bool down) {
  // Letting go of the held skip always ends it, whatever opened meanwhile.
  if (action == PlayerAction::SkipWhileHeld && !down) {
    if (state.Input.SkipHeld) EndHeldSkip(state);
    return;
  }
  if (!down) return;
  // A click action works even while an effect runs: the click itself then meets the guards.
  const bool click = IsClickAction(action);
  if (!click && (state.EffectBusy || state.TransitionRunning)) return;
  for (const OverlayRow& row : state.Tables.Screens.Overlays)
    if (row.Action && row.IsOpen(state) && row.Action(state, action)) return;
  if (click) {
    const bool left = action == PlayerAction::KeyConfirm || action == PlayerAction::LeftClick;
    ClickAtPointer(state, left ? MouseButton::Left : MouseButton::Right);
    return;
  }
  if (const auto act = CurrentMode(state).Action) act(state, action);
}

void HandleInput(GameState& state, const InputEvent& event) {
  using Type = InputEvent::Type;
  RefreshToolbar(state);  // effects run their own loops: the buttons follow them here
  switch (event.type) {
    case Type::MouseMove:
      if (event.inToolbar) {
        if (state.Settings.SMode == 1) ThePlatform().SetToolbarShown(true);
        ToolbarMouseMove(state, event.x, event.y);
      } else {
        if (state.Input.ToolbarHover != -1) ToolbarMouseMove(state, -1, -1);
        PBMouseMove(state, event.x, event.y);
      }
      break;
    case Type::MouseDown:
      if (event.inToolbar) {
        ToolbarMouseDown(state, event.x, event.y, event.button);
      } else {
        PBMouseDown(state, event.button, event.x, event.y);
      }
      break;
    case Type::MouseUp:
      if (!event.inToolbar) PBMouseUp(state, event.button, event.x, event.y);
      break;
    case Type::DoubleClick:
      if (!event.inToolbar) PBDblClick(state, event.x, event.y);
      break;
    case Type::Wheel:
      FormMouseWheel(state, event.wheel);
      break;
    case Type::KeyDown:
    case Type::KeyUp:
      PerformAction(state, ActionForKey(event.key), event.type == Type::KeyDown);
      break;
    case Type::ControllerDown:
    case Type::ControllerUp:
      PerformAction(state, ActionForControllerButton(event.controller),
                    event.type == Type::ControllerDown);
      break;
    case Type::Toolbar:
      ToolbarButtonClick(state, event.toolbar);
      break;
    case Type::Menu:
      MenuItemChosen(state, event.menu);
      break;
  }
}

}  // namespace hotaru
