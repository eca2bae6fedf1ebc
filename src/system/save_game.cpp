#include "system/save_game.h"

#include <cstdio>
#include <string>

#include "audio/sound.h"
#include "common/trace.h"
#include "graphics/layers.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "script/script_memory.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "system/global_data.h"
#include "system/save_banner.h"
#include "system/save_codec.h"
#include "system/save_files.h"
#include "system/save_state.h"
#include "system/screens.h"
#include "system/skip_auto.h"
#include "system/toolbar.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

constexpr uint32_t kSavedBannerMs = 500, kLoadingBannerMs = 300;
constexpr int kDayCaptionValue = 900;  // V900
constexpr int kReadMarkValue = 25;     // S025
constexpr int kLoadClearsValue = 52;   // S052
constexpr std::string_view kDefaultPlayerName = "vu";
constexpr int kLoadTransition = 7;

std::string SlotLabel(int slot) {
  char label[16];
  std::snprintf(label, sizeof label, "save %02d: ", slot);
  return label;
}

// A slot is refused when it cannot be loaded at all: nothing of the game changes then.
bool Refuse(GameState& state, int slot, const std::string& why) {
  Trace(state.Services.Trace, 3, SlotLabel(slot) + why);
  TraceSlot(state, "refused", slot);
  return false;
}

// Steps 10 to 13 of a load: the screen, the script, the read mark, the looping effect.
void Resume(GameState& state, const SaveFile& file, int slot) {
  // The map rebuilds itself when it becomes the mode again (its row's Enter, from V900-V902);
  // the story, and a mode without a row of its own, show the layers of the stored names.
  int32_t mode = file.Registers.GameMode;
  if (state.Tables.Screens.Modes[size_t(mode)].Name.empty()) {
    // A screen this build does not have (the map before it is there) cannot take the story's
    // input: the game goes on as the story.
    Trace(state.Services.Trace, 3,
          SlotLabel(slot) + "GameMode " + std::to_string(mode) +
              " has no screen here; loaded as the story");
    mode = kModeScript;
  }
  SetGameMode(state, mode);
  if (!CurrentMode(state).Enter) {
    RebuildLayersFromNames(state);
    UpdateScreen(state, kLoadTransition);
    PrepareWaitCursor(state);
  }

  ScriptState& script = state.Script;
  FindScript(state, script.CurrentScriptName, kLoadMain);
  script.NeedNextLine = file.Registers.NeedNextLine != 0;
  script.ScriptRunning = file.Registers.ScriptRunning != 0;
  // Positions past the end of the script as it is now (another version of the game data) end
  // the script there instead of reading beyond it.
  script.ScriptPos = file.Registers.ResumePos;
  if (script.ScriptPos > script.ScriptLength) {
    Trace(state.Services.Trace, 3,
          SlotLabel(slot) + "ResumePos " + std::to_string(script.ScriptPos) +
              " is past the end of " + script.CurrentScriptName + ", clamped to " +
              std::to_string(script.ScriptLength));
    script.ScriptPos = script.ScriptLength;
  }
  script.LineStart = std::min(script.LineStart, script.ScriptLength);
  state.SaveLoadScreen = 0;

  if (!IsMarkedRead(state, state.Vars.S(kReadMarkValue))) state.SkipState = 0;

  if (!state.Sound.LoopEffectName.empty()) PlayNamedSound(state, state.Sound.LoopEffectName);
}

bool WriteSlot(GameState& state, int slot, const char* action, bool showBanner) {
  if (slot < 1 || slot > kSaveSlots) return false;
  if (state.AutoLevel != 0) EndAuto(state);
  MakeSlotFolder(state);
  ReplacingFileWriter writer(SlotPath(state, slot));
  if (!writer.Ok()) return Refuse(state, slot, "the file cannot be written");

  state.EffectBusy = true;
  PlayNamedSound(state, "SSE05");
  const int32_t day = state.Vars.Values[kDayCaptionValue];
  if (DayCaption(day).empty())
    Trace(state.Services.Trace, 3,
          SlotLabel(slot) + "V900 is " + std::to_string(day) + ", outside 0-21");
  const bool written = writer.Commit(EncodeSaveFile(CaptureSave(state, ThePlatform().LocalTime())));
  if (written) TraceSlot(state, action, slot);
  SyncGlobalData(state);
  if (showBanner) ShowBanner(state, kBannerSaved, kSavedBannerMs);
  state.EffectBusy = false;
  return written;
}

}  // namespace

bool SaveGame(GameState& state, int slot, bool showBanner) {
  return WriteSlot(state, slot, "save", showBanner);
}

bool LoadGame(GameState& state, int slot, bool showBanner) {
  if (slot < 1 || slot > kSaveSlots) return false;
  const std::optional<Bytes> bytes = ReadSlot(state, slot);
  if (!bytes) return Refuse(state, slot, "no file");

  // What the file holds, over the state as it is: a short file keeps the rest as it was.
  SaveFile file = CaptureSave(state, {});
  DecodeSaveFile(*bytes, file);
  for (const SaveProblem& p : SanitizeSaveFile(file))
    Trace(state.Services.Trace, 3, SlotLabel(slot) + p.Field + " " + p.Action);
  const std::string scriptName = NameText(file.Names.CurrentScript);
  if (!FindScript(state, scriptName, 0))
    return Refuse(state, slot, "no script \"" + scriptName + "\"");

  // 1, 2: the game stops what it was doing; what it gathered is kept.
  state.Text.WindowVisible = false;
  StopSkipAndAuto(state, true);
  StopVoice(state);
  StopLoopEffect(state);
  // Leaving a special screen (the map) goes through its row; the hidden-window view keeps
  // nothing a load needs.
  SetGameMode(state, kModeScript);
  state.Input.HiddenScreen = Bitmap();
  state.InteractionKind = kInteractionNone;
  state.EffectBusy = true;
  state.Script.ScriptRunning = false;
  SyncGlobalData(state);

  // 4: the music stops, the banner, the sound of loading.
  SetMusic(state, 0);
  if (showBanner) ShowBanner(state, kBannerLoading, kLoadingBannerMs);
  PlayTextSound(state, "SSE06");

  // 5-7: the blocks into their places.
  state.Script.PageFastForward = false;
  state.Script.PendingText.clear();
  state.Script.PendingPos = 0;
  RestoreSave(state, file);
  OnAutoLevelValueChanged(state);  // S026 is AutoLevel, restored either way
  state.GameMode = kModeScript;    // the stored mode is entered once the rest is back (Resume)
  state.InteractionKind = kInteractionNone;
  SetNameField(state.NameSlots[0], state.Settings.PlayerName);
  state.Vars.S(VoiceVariant) = state.Settings.PlayerName != kDefaultPlayerName ? 1 : 0;
  state.Text.FrameCacheValid = false;

  // 8, 9: the global file once more, and the music from the start of its track.
  SyncGlobalData(state);
  state.Vars.S(kLoadClearsValue) = 0;
  if (const int32_t track = state.Vars.S(CurrentMusicTrack); track != 0) {
    state.Vars.S(CurrentMusicTrack) = 0;
    SetMusic(state, track);
  }

  Resume(state, file, slot);
  state.EffectBusy = false;
  UpdateToolbar(state);
  TraceSlot(state, "load", slot);
  return true;
}

void QuickSave(GameState& state) {
  int free = kQuickSlotFirst;
  while (free < kSaveSlots && SlotExists(state, free)) ++free;
  if (free == kSaveSlots) DeleteSlot(state, kSaveSlots, false);
  for (int k = free; k > kQuickSlotFirst; --k) MoveSlot(state, k - 1, k, false);
  WriteSlot(state, kQuickSlotFirst, "quicksave", true);
}

}  // namespace hotaru
