/*
 * Registers the rows of game modes 0 and 1 in the screen table. In script mode the idle step
 * advances the script while nothing holds it, and the timer step counts down pauses, animates the
 * wait cursor and, in auto mode, ends click waits by itself. The hidden-window row takes only
 * presses and actions.
 */
#include "shell/story_mode.h"

#include "audio/sound.h"
#include "script/executor.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "system/screens.h"
#include "system/story_input.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

// Script mode's idle step: the start sequence, or one executor step unless something holds the
// script.
Pacing ScriptIdle(GameState& state) {
  if (state.FirstPassPending) {
    StartGame(state);
    // Cleared only after StartGame returns, so the start sequence runs once and WaitsForPlayer
    // cannot see the script as finished before it.
    state.FirstPassPending = false;
    return Pacing::Normal;
  }
  if (state.EffectBusy) return Pacing::Normal;
  state.Random.Next();  // the generator advances once a pass
  if (state.QuitRequested) {
    CloseMainWindow(state);
    return Pacing::Normal;
  }
  // While skipping, a page-ending click wait (1, 4 or 5) clears the page and every click wait is
  // dropped, so the step below can run on this same pass.
  if (state.SkipState != 0) {
    if (state.ClickWait == 1 || state.ClickWait == 4 || state.ClickWait == 5) ClearPage(state);
    state.ClickWait = 0;
  }
  if (state.InteractionKind != 0 || state.TextWaitTicks != 0 || state.ClickWait != 0 ||
      state.WaitVoiceEnd || state.SaveLoadScreen != 0)
    return Pacing::Normal;
  if (state.Script.ScriptRunning) ExecutorStep(state);
  // Auto pacing is asked for whenever auto mode is on, whether or not a step ran.
  return state.AutoLevel != 0 ? Pacing::Auto : Pacing::Normal;
}

// Script mode's timer step: timed pauses, the voice-end wait, the wait cursor, auto mode.
void ScriptTimer(GameState& state) {
  // While an interaction is open, the timer runs only if it is a yes/no prompt.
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
    // The auto delay cannot run out while a voice plays: reaching 0 with a voice sets it back to
    // 1, and a voice met at 0 re-arms it, so the page turns on the first tick after the voice
    // ends.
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
    default:
      break;
  }
  state.ClickWait = 0;
}

}  // namespace

void RegisterStoryModes(ScreenTable& table) {
  RegisterMode(table, kModeScript,
               {.Name = "script",
                .Idle = ScriptIdle,
                .Timer = ScriptTimer,
                .PointerMove = StoryPointerMove,
                .Press = StoryPress,
                .Release = StoryRelease,
                .Wheel = StoryWheel,
                .Action = StoryAction});
  RegisterMode(table, kModeWindowHidden,
               {.Name = "window hidden", .Press = HiddenWindowPress, .Action = HiddenWindowAction});
}

}  // namespace hotaru
