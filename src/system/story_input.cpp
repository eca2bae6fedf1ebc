/*
 * Handles the input of game modes 0 and 1 that no overlay took. A press first ends auto mode or
 * skipping and does nothing else; otherwise it works the message-window buttons, the click wait or
 * the open choice, and the right button ends a scene view, picks answer 1 of hot areas and trees,
 * or hides the window. Keys start held skipping, hide the window, open the backlog, toggle auto or
 * move the choice pointer; with the window hidden, a press or the hide key brings it back.
 */
#include "system/story_input.h"

#include "shell/game_state.h"
#include "system/prompt.h"
#include "system/skip_auto.h"
#include "system/window_buttons.h"
#include "text/backlog.h"
#include "text/choices.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

// Any InteractionKind other than none counts as an open choice.
bool ChoiceOpen(const GameState& state) {
  return state.InteractionKind != kInteractionNone;
}

// The backlog opens from the story only. (S050 is not asked: it holds the day indicator's x from
// start-up on, so "S050 non-zero" would keep the backlog shut for good; the map it was meant to
// guard against has a game mode of its own, whose row does not open it.)
void OpenBacklogFromInput(GameState& state) {
  state.ButtonStates[kButtonBacklog - 1] = kButtonLit;
  OpenBacklog(state);
}

}  // namespace

void StoryPointerMove(GameState& state, int x, int y) {
  switch (state.InteractionKind) {
    case kInteractionNone:
      // Button hover shows only outside the novel layout and with both skip and auto off.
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

void StoryPress(GameState& state, MouseButton button, int x, int y) {
  const bool choice = ChoiceOpen(state);
  // A press with the script waiting for a click or a choice is pending; PageFastForward is set
  // only when it is not and the Delay setting is 0.
  const bool pending = state.ClickWait != 0 || choice;
  // In auto mode a press is used up: on the indicator it sets the speed, elsewhere it stops skip
  // and auto; it never reaches the buttons or the click wait. With a choice open this branch is
  // passed by.
  if (state.AutoLevel != 0 && !choice) {
    if (InAutoIndicator(x, y)) {
      SetAutoLevelFromIndicator(state, x);
    } else {
      StopSkipAndAuto(state, true);
      if (state.Settings.Delay == 0 && !pending) state.Script.PageFastForward = true;
    }
    return;
  }
  // Outside a choice, a press during skipping only ends the skip.
  if (state.SkipState != 0 && !choice) {
    EndSkip(state);
    return;
  }

  if (state.Settings.Delay == 0 && !pending) state.Script.PageFastForward = true;
  if (button == MouseButton::Left) {
    if (!choice) {
      // The hover is set from the press point first, so ButtonAction sees the button under this
      // press even when no pointer move came before it.
      ButtonHover(state, x, y, kAllButtons);
      if (ButtonAction(state, kAllButtons)) return;
      // A left press that hit no button releases the click wait.
      ReleaseWait(state);
    } else if (state.ClickDebounce == 0) {
      // PickChoice(state, 0) goes first; only when the choice is still open afterwards is the
      // press tried on the choice buttons.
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
    // The right button returns here, so it never sets ClickDebounce.
    return;
  }
  // Every press that reaches this line starts the debounce count checked before the next choice
  // pick.
  state.ClickDebounce = kClickDebounceFrames;
}

void StoryRelease(GameState& state, MouseButton, int, int) {
  ReleasePressedButtons(state);
}

void StoryWheel(GameState& state, int delta) {
  // Only an upward wheel step (positive delta) with the window shown opens the backlog.
  if (delta > 0 && state.Text.WindowVisible) OpenBacklogFromInput(state);
}

void StoryAction(GameState& state, PlayerAction action) {
  switch (action) {
    case PlayerAction::SkipWhileHeld:
      // The SkipHeld check starts the skip once, however many times the action arrives while it is
      // held.
      if (!state.Input.SkipHeld) BeginHeldSkip(state);
      return;
    case PlayerAction::ToggleHide:
      HideWindowView(state);
      return;
    case PlayerAction::Backlog:
      OpenBacklogFromInput(state);
      return;
    case PlayerAction::ToggleAuto:
      ToggleAuto(state);
      // ToggleAuto does not redraw the window buttons itself, so the key path draws them here.
      DrawButtons(state, 1);
      return;
    case PlayerAction::ChoiceUp:
    case PlayerAction::ChoiceDown:
      MoveChoicePointer(state, action == PlayerAction::ChoiceUp);
      return;
    default:
      return;
  }
}

void HiddenWindowPress(GameState& state, MouseButton, int, int) {
  RestoreWindowView(state);
}

void HiddenWindowAction(GameState& state, PlayerAction action) {
  switch (action) {
    case PlayerAction::ToggleHide:
      RestoreWindowView(state);
      return;
    case PlayerAction::ChoiceUp:
    case PlayerAction::ChoiceDown:
      // A window choice stays open behind the hidden window; the keys still move over it.
      MoveChoicePointer(state, action == PlayerAction::ChoiceUp);
      return;
    default:
      return;
  }
}

}  // namespace hotaru
