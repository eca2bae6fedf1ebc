/*
 * Hit-tests the seven message-window buttons, runs their actions, and switches to and from the
 * view with the message window hidden. ButtonAtPoint turns a game-surface point into a button
 * number after the SaveEnable, scene-viewing and mask rules. ButtonHover stores that number in
 * HoveredButton and keeps the hover marks in ButtonStates in step with it. ButtonAction then acts
 * on HoveredButton, not on the click point, so hover must have run at the pointer first. Quick
 * save, quick load and backlog stay lit until ReleasePressedButtons; HideWindowView keeps the
 * window picture in Input.HiddenScreen for RestoreWindowView.
 */
#include "system/window_buttons.h"

#include <cstring>

#include "audio/sound.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "system/prompt.h"
#include "system/save_game.h"
#include "system/screens.h"
#include "system/skip_auto.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace hotaru {

// Entry n - 1 is button n, in frame coordinates with both edges included; the skip button, for
// example, covers game-surface x 742..770 and y 472..500 once the frame origin (7, 455) is added.
const std::array<ButtonRect, 7> kWindowButtonRects = {{
    {735, 17, 763, 45},    // skip
    {663, 17, 722, 45},    // auto
    {775, 142, 799, 165},  // hide window
    {615, 49, 771, 69},    // quick save
    {615, 73, 771, 93},    // quick load
    {623, 17, 651, 45},    // backlog
    {615, 97, 771, 117},   // voice replay
}};

int ButtonAtPoint(int x, int y, int32_t saveEnable, bool sceneViewing, ButtonMask allowed) {
  // SaveEnable 3 turns every button off before any rectangle is tested.
  if (saveEnable == 3) return 0;
  const int fx = x - kFrameX, fy = y - kFrameY;
  int hit = 0;
  for (int i = 0; i < 7; ++i) {
    const ButtonRect& r = kWindowButtonRects[size_t(i)];
    if (fx >= r.Left && fx <= r.Right && fy >= r.Top && fy <= r.Bottom) {
      hit = i + 1;
      break;
    }
  }
  // SaveEnable 1 drops quick save, 2 or more drops quick load too; a point on quick load with
  // SaveEnable 2 gives 0.
  if (hit == kButtonQuickSave && saveEnable >= 1) hit = 0;
  if (hit == kButtonQuickLoad && saveEnable >= 2) hit = 0;
  if ((hit == kButtonQuickSave || hit == kButtonQuickLoad) && sceneViewing) hit = 0;
  // Button n needs bit (1 << n) of the mask; kAllButtons 0xFE holds bits 1..7.
  if (hit != 0 && !(allowed & (1u << hit))) hit = 0;
  return hit;
}

void ButtonHover(GameState& state, int x, int y, ButtonMask allowed) {
  const int32_t saveEnable = state.Vars.S(SaveEnable);
  const int hit = ButtonAtPoint(x, y, saveEnable, state.SceneViewing, allowed);
  // With SaveEnable 3 the hover marks are cleared and the buttons redrawn on every call, even
  // though the hit stays 0.
  if (hit != state.HoveredButton || saveEnable == 3) {
    // Only hover marks are reset; a lit button keeps its state, and the new hover never replaces a
    // lit one.
    for (auto& s : state.ButtonStates)
      if (s == kButtonHover) s = kButtonNormal;
    if (hit != 0 && state.ButtonStates[size_t(hit - 1)] != kButtonLit)
      state.ButtonStates[size_t(hit - 1)] = kButtonHover;
    DrawButtons(state, 1);
  }
  state.HoveredButton = hit;
}

bool ButtonAction(GameState& state, ButtonMask allowed) {
  // The mask is checked again because the caller's allowed set may differ from the one used when
  // hovering.
  const int button = state.HoveredButton;
  if (button == 0 || !(allowed & (1u << button))) return false;
  // Lit marks are cleared by ReleasePressedButtons on mouse up, or by CloseBacklog for the backlog
  // button.
  auto light = [&](int n) { state.ButtonStates[size_t(n - 1)] = kButtonLit; };
  switch (button) {
    case kButtonSkip:
      ToggleSkipButton(state);
      break;
    case kButtonAuto:
      ToggleAuto(state);
      break;
    case kButtonHide:
      HideWindowView(state);
      break;
    case kButtonQuickSave:
      light(kButtonQuickSave);
      QuickSave(state);
      break;
    case kButtonQuickLoad:
      light(kButtonQuickLoad);
      // Quick load only asks for confirmation here; the load itself follows the prompt's answer.
      ShowPrompt(state, kPromptTextQuickLoad, kPromptQuickLoad);
      break;
    case kButtonBacklog:
      light(kButtonBacklog);
      OpenBacklog(state);
      break;
    case kButtonVoice:
      // With no voice played yet nothing sounds, but the click still counts as handled.
      if (!state.Sound.LastVoice.empty()) PlayTextSound(state, state.Sound.LastVoice);
      break;
    default:
      return false;
  }
  // Hide switches the mode to kModeWindowHidden, so the buttons are not redrawn over the hidden
  // view.
  if (state.GameMode == kModeScript) DrawButtons(state, 1);
  // Cleared so the next ButtonHover sees a change even if the pointer stays on the same button,
  // and redraws its hover.
  state.HoveredButton = 0;
  return true;
}

void ReleasePressedButtons(GameState& state) {
  bool changed = false;
  for (int n : {kButtonQuickSave, kButtonQuickLoad, kButtonBacklog}) {
    int32_t& s = state.ButtonStates[size_t(n - 1)];
    if (s == kButtonLit) {
      s = kButtonNormal;
      changed = true;
    }
  }
  if (changed) DrawButtons(state, 1);
}

void HideWindowView(GameState& state) {
  Platform& platform = ThePlatform();
  // The current window picture is copied out before the composed picture overwrites it.
  state.Input.HiddenScreen = platform.WindowSurface();
  Bitmap& window = platform.WindowSurface();
  const Bitmap& compose = state.Layers.ComposeSurface;
  // When the sizes differ the window keeps its picture, yet it is still presented and the mode
  // still changes.
  if (window.Pixels.size() == compose.Pixels.size())
    std::memcpy(window.Pixels.data(), compose.Pixels.data(), compose.Pixels.size());
  platform.Present();
  SetGameMode(state, kModeWindowHidden);
}

void RestoreWindowView(GameState& state) {
  Platform& platform = ThePlatform();
  Bitmap& window = platform.WindowSurface();
  Bitmap& hidden = state.Input.HiddenScreen;
  if (window.Pixels.size() == hidden.Pixels.size())
    std::memcpy(window.Pixels.data(), hidden.Pixels.data(), hidden.Pixels.size());
  // The kept copy is released; a second restore would copy nothing because the sizes no longer
  // match.
  hidden = Bitmap();
  platform.Present();
  SetGameMode(state, kModeScript);
}

}  // namespace hotaru
