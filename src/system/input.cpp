#include "system/input.h"

#include "audio/sound.h"
#include "shell/game_state.h"
#include "system/prompt.h"
#include "system/skip_auto.h"
#include "system/toolbar.h"
#include "system/window_buttons.h"
#include "text/backlog.h"
#include "text/choices.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

bool ChoiceOpen(const GameState& state) {
  return state.InteractionKind != kInteractionNone;
}

// The backlog may open while the story owns input. (S050 is not asked: it holds the day
// indicator's x from start-up on, so "S050 non-zero" would keep the backlog shut for good; the map
// it was meant to guard against already has a game mode of its own.)
bool BacklogMayOpen(const GameState& state) {
  return state.GameMode == kModeScript;
}

// Something modal that the keys must not reach through.
bool KeysBlocked(const GameState& state) {
  return state.EffectBusy || state.TransitionRunning || state.PromptKind != 0 ||
         state.Input.MenuOpen || state.SaveLoadScreen != 0;
}

void OpenBacklogFromInput(GameState& state) {
  state.ButtonStates[kButtonBacklog - 1] = kButtonLit;
  OpenBacklog(state);
}

void ClickAtPointer(GameState& state, MouseButton button) {
  PBMouseDown(state, button, state.Input.PointerX, state.Input.PointerY);
  PBMouseUp(state, button, state.Input.PointerX, state.Input.PointerY);
}

}  // namespace

void PBMouseMove(GameState& state, int x, int y) {
  InputState& in = state.Input;
  in.PointerX = x;
  in.PointerY = y;
  if (state.Settings.SMode == 1) ThePlatform().SetToolbarShown(ToolbarWantedAt(x, y));
  if (state.EffectBusy || state.TransitionRunning) return;
  if (in.MenuOpen) return MenuMouseMove(state, x, y);
  if (state.PromptKind != 0) return PromptHover(state, x, y);
  if (state.Text.BacklogOpen) return;
  if (state.SaveLoadScreen != 0) return;
  if (state.GameMode != kModeScript) return;  // the special screens have their own hover
  switch (state.InteractionKind) {
    case kInteractionNone:
      if (!state.Text.NovelLayout && state.SkipState == 0 && state.AutoLevel == 0)
        ButtonHover(state, x, y, kAllButtons);
      break;
    case kInteractionWindowList:
      ButtonHover(state, x, y, kChoiceButtons);
      HoverChoice(state, x, y);
      break;
    case kInteractionNovelList:
    case kInteractionHotAreas:
      HoverChoice(state, x, y);
      break;
    default:
      break;
  }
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
  if (in.MenuOpen) return MenuMouseDown(state, x, y);
  if (state.PromptKind != 0) return PromptClick(state, button == MouseButton::Right);
  if (state.EffectBusy) return;

  if (state.ClickWait != 4 && state.ClickDebounce < 3) StopVoice(state);

  if (state.Text.BacklogOpen) {
    if (button == MouseButton::Right)
      CloseBacklog(state);
    else
      BacklogClick(state, x, y);
    return;
  }
  if (state.SaveLoadScreen != 0) return;
  switch (state.GameMode) {
    case kModeScript:
      break;
    case kModeWindowHidden:
      RestoreWindowView(state);
      return;
    default:
      return;  // the rolls, map, gallery and recollection take their own clicks
  }

  const bool choice = ChoiceOpen(state);
  const bool pending = state.ClickWait != 0 || choice;
  if (state.AutoLevel != 0 && !choice) {
    if (InAutoIndicator(x, y)) {
      SetAutoLevelFromIndicator(state, x);
    } else {
      StopSkipAndAuto(state, true);
      if (state.Settings.Delay == 0 && !pending) state.Script.PageFastForward = true;
    }
    return;
  }
  if (state.SkipState != 0 && !choice) {
    EndSkip(state);
    return;
  }

  if (state.Settings.Delay == 0 && !pending) state.Script.PageFastForward = true;
  if (button == MouseButton::Left) {
    if (!choice) {
      ButtonHover(state, x, y, kAllButtons);
      if (ButtonAction(state, kAllButtons)) return;
      ReleaseWait(state);
    } else if (state.ClickDebounce == 0) {
      PickChoice(state, 0);
      if (ChoiceOpen(state)) {
        ButtonHover(state, x, y, kChoiceButtons);
        ButtonAction(state, kChoiceButtons);
      }
    }
  } else if (button == MouseButton::Right) {
    if (state.SceneViewing) {
      ShowPrompt(state, kPromptTextEndScene, kPromptEndScene);
    } else if (state.InteractionKind == kInteractionHotAreas ||
               state.InteractionKind == kInteractionTree) {
      PickChoice(state, 1);
    } else {
      HideWindowView(state);
    }
    return;
  }
  state.ClickDebounce = kClickDebounceFrames;
}

void PBMouseUp(GameState& state, MouseButton, int, int) {
  if (state.SaveLoadScreen != 0) return;
  if (state.GameMode == kModeScript) ReleasePressedButtons(state);
}

void PBDblClick(GameState&, int, int) {
  // Only the save screen takes double clicks.
}

void FormMouseWheel(GameState& state, int delta) {
  if (KeysBlocked(state) || delta == 0) return;
  if (state.Text.BacklogOpen) return ScrollBacklog(state, delta);
  if (delta > 0 && state.Text.WindowVisible && BacklogMayOpen(state)) OpenBacklogFromInput(state);
}

void PerformAction(GameState& state, PlayerAction action, bool down) {
  const bool backlog = state.Text.BacklogOpen;
  if (action == PlayerAction::SkipWhileHeld) {
    // Letting go always ends the held skip, whatever opened meanwhile.
    if (!down) {
      if (state.Input.SkipHeld) EndHeldSkip(state);
      return;
    }
    if (state.GameMode == kModeScript && state.SaveLoadScreen == 0 && !KeysBlocked(state) &&
        !state.Input.SkipHeld)
      BeginHeldSkip(state);
    return;
  }
  if (!down) return;
  switch (action) {
    case PlayerAction::KeyConfirm:
      if (!backlog) ClickAtPointer(state, MouseButton::Left);
      return;
    case PlayerAction::KeyCancel:
      if (!backlog) ClickAtPointer(state, MouseButton::Right);
      return;
    case PlayerAction::LeftClick:
      ClickAtPointer(state, MouseButton::Left);
      return;
    case PlayerAction::RightClick:
      ClickAtPointer(state, MouseButton::Right);
      return;
    default:
      break;
  }
  if (KeysBlocked(state)) return;
  switch (action) {
    case PlayerAction::ToggleHide:
      if (backlog) return;
      if (state.GameMode == kModeScript)
        HideWindowView(state);
      else if (state.GameMode == kModeWindowHidden)
        RestoreWindowView(state);
      return;
    case PlayerAction::Backlog:
      if (backlog)
        CloseBacklog(state);
      else if (BacklogMayOpen(state))
        OpenBacklogFromInput(state);
      return;
    case PlayerAction::ToggleAuto:
      if (backlog || state.GameMode != kModeScript) return;
      ToggleAuto(state);
      DrawButtons(state, 1);
      return;
    case PlayerAction::ChoiceUp:
    case PlayerAction::ChoiceDown:
      if (!backlog) MoveChoicePointer(state, action == PlayerAction::ChoiceUp);
      return;
    default:
      return;
  }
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
        // A click on the tool bar while the menu is open only closes the menu, as menus do.
        if (state.Input.MenuOpen)
          CloseMenu(state);
        else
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
      if (state.Input.MenuOpen && event.key == Key::Escape) {
        if (event.type == Type::KeyDown) CloseMenu(state);
        break;
      }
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
