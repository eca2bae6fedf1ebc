#include "shell/main_loop.h"

#include <cstring>

#include "audio/sound.h"
#include "platform/platform.h"
#include "script/executor.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "system/toolbar.h"
#include "text/message_window.h"
#include "tools/dev_trace.h"

namespace hotaru {

uint32_t PassSleep(uint32_t t0, uint32_t now, int32_t autoLevel) {
  int32_t budget = autoLevel != 0 ? 5 * autoLevel + 15 : int32_t(kPassMs);
  int32_t left = int32_t(t0 + uint32_t(budget) - now);
  return left > 0 ? uint32_t(left) : 0;
}

void SetGameMode(GameState& state, int32_t mode) {
  if (state.GameMode == mode) return;
  state.GameMode = mode;
  TraceEvent(state, "mode", {{"mode", mode}});
}

namespace {

// Script mode: the start sequence, or one executor step unless something holds the script.
// Returns true when the pass ends with the auto-mode sleep instead of the normal pacing.
bool ScriptPass(GameState& state, uint32_t t0) {
  if (state.FirstPassPending) {
    StartGame(state);
    state.FirstPassPending = false;
    return false;
  }
  if (state.EffectBusy) return false;
  state.Random.Next();  // the generator advances once a pass
  if (state.QuitRequested) {
    CloseMainWindow(state);
    return false;
  }
  if (state.SkipState != 0) {
    if (state.ClickWait == 1 || state.ClickWait == 4 || state.ClickWait == 5) ClearPage(state);
    state.ClickWait = 0;
  }
  if (state.InteractionKind != 0 || state.TextWaitTicks != 0 || state.ClickWait != 0 ||
      state.WaitVoiceEnd || state.SaveLoadScreen != 0)
    return false;
  if (state.Script.ScriptRunning) ExecutorStep(state);
  if (state.AutoLevel != 0) {
    Platform& platform = ThePlatform();
    uint32_t ms = PassSleep(t0, platform.Ticks(), state.AutoLevel);
    if (ms) platform.Sleep(ms);
    return true;
  }
  return false;
}

}  // namespace

void AppIdle(GameState& state) {
  Platform& platform = ThePlatform();
  ++state.PassCounter;
  const uint32_t t0 = platform.Ticks();
  if (state.ClickDebounce != 0) --state.ClickDebounce;
  RefreshToolbar(state);

  bool paced = false;
  if (state.SaveLoadScreen != 2 && !state.Text.BacklogOpen && state.PromptKind == 0) {
    switch (state.GameMode) {
      case kModeScript: paced = ScriptPass(state, t0); break;
      // The staff roll, the map and the gallery step here once they exist.
      default: break;
    }
  }
  if (paced) return;
  uint32_t ms = PassSleep(t0, platform.Ticks(), 0);
  if (ms) platform.Sleep(ms);
}

void Timer1Timer(GameState& state) {
  ++state.TimerTicks;
  PumpMusic(state);

  // Every 11th tick the original checked its CD player; there is no CD music here.
  if (--state.CdCheckCountdown < 0) state.CdCheckCountdown = 10;

  if (state.Text.BacklogOpen || state.EffectBusy || state.GameMode != 0 ||
      state.SaveLoadScreen != 0)
    return;
  if (state.InteractionKind != 0 && state.PromptKind == 0) return;

  const bool voicePlaying = IsVoicePlaying(state);
  if (!voicePlaying) state.WaitVoiceEnd = false;
  if (state.TextWaitTicks != 0) {
    --state.TextWaitTicks;
    return;
  }
  if (state.ClickWait == 0 || state.EffectBusy || state.GameMode != 0) return;
  if (state.AutoLevel == 0) {
    if (state.ClickWait != 5) AnimateWaitCursor(state);
    return;
  }

  if (state.AutoDelay != 0) {
    if (--state.AutoDelay == 0 && voicePlaying) state.AutoDelay = 1;
  } else if (voicePlaying) {
    state.AutoDelay = 1;
  }
  if (state.AutoDelay != 0) return;

  switch (state.ClickWait) {
    case 1:
    case 4:
    case 5:
      if (state.Text.WindowVisible || state.Text.NovelLayout) ClearPage(state);
      break;
    case 3:
      CloseWindowChoice(state);
      state.InteractionKind = 0;
      break;
    default: break;
  }
  state.ClickWait = 0;
}

void PBPaint(GameState& state) {
  Platform& platform = ThePlatform();
  Bitmap& window = platform.WindowSurface();
  const Bitmap& screen = state.Layers.ScreenSurface;
  if (window.Pixels.size() == screen.Pixels.size())
    std::memcpy(window.Pixels.data(), screen.Pixels.data(), screen.Pixels.size());
  platform.Present();
}

}  // namespace hotaru
