/*
 * Turns the skip and auto controls into changes of SkipState and AutoLevel, keeping the button
 * lights, the auto indicator, the tool bar's save caption and the S variables in step. Every
 * SkipState change here goes through SetSkipState, which notices leaving state 3 and rebuilds the
 * screen from the recorded picture names, and every AutoLevel change goes through SetAutoLevel,
 * which redraws the indicator and the tool bar. The pure decisions at the top carry the numbers
 * the tests check.
 */
#include "system/skip_auto.h"

#include <string>

#include "graphics/layers.h"
#include "shell/game_state.h"
#include "system/toolbar.h"
#include "text/message_window.h"

namespace hotaru {

// SkipMode 0, 1 or 2 gives state 1, 2 or 3.
int32_t SkipStateForButton(int32_t skipMode) {
  return skipMode + 1;
}

// E.g. SkipMode 0 gives 1, 1 gives 2, and 2 gives 1, so the held key never reaches state 3.
int32_t SkipStateForHeldKey(int32_t skipMode) {
  return skipMode == 2 ? 1 : skipMode + 1;
}

int32_t AutoLevelAtSwitchOn(int32_t memory) {
  return memory >= 1 && memory <= 6 ? memory : 3;
}

bool InAutoIndicator(int x, int y) {
  return x > 653 && x < 754 && y > 430 && y < 455;
}

// Integer division truncates toward zero: x 654 gives -1 / 10 + 1 = 1, x 700 gives 45 / 10 + 1 =
// 5, x 753 gives 98 / 10 + 1 = 10.
int32_t AutoLevelAt(int x) {
  return (x - 655) / 10 + 1;
}

void RebuildLayersFromNames(GameState& state) {
  auto& layers = state.Layers;
  // NoUpdate is forced on while the pictures load and put back afterwards, so the loads only
  // compose and show nothing.
  const bool noUpdate = layers.NoUpdate;
  // FigureState is read before the loads and written back after them, so the ShowPicture calls
  // leave it as it was.
  const int32_t figures = state.Vars.S(FigureState);
  // The names are copied before any ShowPicture call, so the loads work from the names as they
  // stood.
  const std::string bg = layers.CurrentBgName, figure = layers.CurrentFigureName,
                    right = layers.CurrentRightFigureName;
  layers.NoUpdate = true;
  if (!bg.empty()) ShowPicture(state, {bg});
  // FigureState 4 shows the figure without a side letter; bit 1 shows it on the left and bit 2 the
  // right figure on the right. E.g. 3 loads both sides, 4 only the figure without a side.
  if (figures == 4 && !figure.empty()) ShowPicture(state, {figure});
  if ((figures & 1) && !figure.empty()) ShowPicture(state, {figure, -1, 'L'});
  if ((figures & 2) && !right.empty()) ShowPicture(state, {right, -1, 'R'});
  state.Vars.S(FigureState) = figures;
  layers.NoUpdate = noUpdate;
}

namespace {

// Leaving the fast skip that only recorded picture names: the layers are loaded and the screen
// (with the window frame composed again) is shown at once.
void RebuildScreenAfterFastSkip(GameState& state) {
  RebuildLayersFromNames(state);
  UpdateScreen(state, 0);
}

void SetAutoLevel(GameState& state, int32_t level) {
  state.AutoLevel = level;
  state.Vars.S(AutoLevelValue) = level;
  // Any non-zero level turns the save caption blue; level 0 turns it back.
  state.SaveCaptionBlue = level != 0;
  DrawAutoIndicator(state, 2);
  DrawToolbar(state);  // the save caption shows auto mode
}

void SetSkipState(GameState& state, int32_t skip) {
  // Tested before SkipState is overwritten, since the old value is needed to know that state 3 is
  // being left.
  const bool leavingFast = state.SkipState == 3 && skip != 3;
  state.SkipState = skip;
  if (leavingFast) {
    // Pictures were only recorded meanwhile: build the screen from them now.
    state.Text.FrameCacheValid = false;
    if (state.Text.WindowVisible) RebuildScreenAfterFastSkip(state);
  }
}

}  // namespace

void EndSkip(GameState& state) {
  state.ButtonStates[kButtonSkip - 1] = kButtonNormal;
  state.ButtonStates[kButtonAuto - 1] = kButtonNormal;
  state.Input.SkipHeld = false;
  SetSkipState(state, 0);
  DrawButtons(state, 1);
}

void EndAuto(GameState& state) {
  SetAutoLevel(state, 0);
}

void StopSkipAndAuto(GameState& state, bool force) {
  if (state.Settings.BreakonSelect == 0 && !force) return;
  EndSkip(state);
  EndAuto(state);
}

void ToggleSkipButton(GameState& state) {
  state.ButtonStates[kButtonAuto - 1] = kButtonNormal;
  // The button ends any running skip, whether it started from the button or from Shift, and clears
  // the held-key flag with it.
  if (state.SkipState != 0) {
    state.ButtonStates[kButtonSkip - 1] = kButtonNormal;
    state.Input.SkipHeld = false;
    SetSkipState(state, 0);
  } else {
    state.ButtonStates[kButtonSkip - 1] = kButtonLit;
    SetSkipState(state, SkipStateForButton(state.Settings.SkipMode));
  }
}

void ToggleAuto(GameState& state) {
  int32_t& memory = state.Vars.S(AutoLevelMemory);
  if (state.AutoLevel != 0) {
    // Switching off stores the current level as the memory, so the next switch-on starts from it
    // when it lies in 1..6.
    memory = state.AutoLevel;
    state.ButtonStates[kButtonAuto - 1] = kButtonNormal;
    SetAutoLevel(state, 0);
  } else {
    // A memory outside 1..6, such as 0, becomes 3 before auto mode starts.
    memory = AutoLevelAtSwitchOn(memory);
    state.ButtonStates[kButtonAuto - 1] = kButtonLit;
    SetAutoLevel(state, memory);
  }
  state.ButtonStates[kButtonSkip - 1] = kButtonNormal;
}

void BeginHeldSkip(GameState& state) {
  state.ButtonStates[kButtonSkip - 1] = kButtonLit;
  state.Input.SkipHeld = true;
  SetSkipState(state, SkipStateForHeldKey(state.Settings.SkipMode));
  DrawButtons(state, 1);
}

void EndHeldSkip(GameState& state) {
  state.ButtonStates[kButtonSkip - 1] = kButtonNormal;
  state.Input.SkipHeld = false;
  SetSkipState(state, 0);
  DrawButtons(state, 1);
}

void SetAutoLevelFromIndicator(GameState& state, int x) {
  // Both the level and its memory change, so switching auto off later stores this level again.
  const int32_t level = AutoLevelAt(x);
  state.Vars.S(AutoLevelMemory) = level;
  SetAutoLevel(state, level);
}

}  // namespace hotaru
