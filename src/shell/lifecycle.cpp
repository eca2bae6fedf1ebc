#include "shell/lifecycle.h"

#include <cstring>
#include <filesystem>

#include "audio/sound.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/glyph_cache.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resources/archive.h"
#include "resources/archive_lookup.h"
#include "script/script_memory.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "shell/message_box.h"
#include "shell/settings_store.h"
#include "system/global_data.h"
#include "system/save_files.h"
#include "system/toolbar.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

namespace fs = std::filesystem;

const char* const kDataMissing = "ゲームデータを読み込めません。";
const char* const kAskQuit = "ゲームを終了しますか？";

void SetNameSlot(GameState& state, int slot, std::string_view sjisName) {
  auto& s = state.NameSlots[size_t(slot)];
  s.fill(0);
  std::memcpy(s.data(), sjisName.data(), std::min(sjisName.size(), s.size() - 1));
}

// A failed start-up check: the message box, then the window closes at the first idle pass and
// the run ends with exit code 1. `reason` (UTF-8) says what was found, for the trace and stderr.
void ShowFatal(GameState& state, const char* caption, const char* text,
               const std::string& reason = {}) {
  if (!reason.empty()) Trace(state.Services.Trace, 3, sjis::FromUtf8Lossy("start-up: " + reason));
  ShowMessageBox(state, caption, text, MessageBoxButtons::Ok, MessageBoxIcon::Stop);
  state.QuitRequested = true;
  state.StartupFailures.push_back(reason.empty() ? text : std::string(text) + " (" + reason + ")");
}

// Why a required archive cannot be used, or empty. The script archive must also hold "main"
// (here or in mg_data2.mbl): without it nothing can play.
std::string ArchiveProblem(const GameState& state, Archive a) {
  const ArchiveIndex& index = state.Archives[a];
  std::string problem = index.Unusable;
  if (problem.empty() && a == Archive::Data && !FindScriptEntry(state.Archives, "main"))
    problem = "holds no usable script \"main\" (nor does mg_data2.mbl)";
  return problem.empty() ? problem : std::string(ArchiveFileName(a)) + ": " + problem;
}

// The required data, checked as the original did: the script archive, then the picture, music
// and animation archives together, one message each. An archive that exists but cannot be used
// counts as missing. A game folder that is not there, or holds none of the required archives,
// is one finding.
void CheckRequiredArchives(GameState& state) {
  const Archive required[] = {Archive::Data, Archive::Gra, Archive::Bgm, Archive::Anim};
  const std::string folder = state.GameDir.empty() ? "." : state.GameDir;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    ShowFatal(state, "Error!", kDataMissing, "no game folder " + folder);
    return;
  }
  bool anyPresent = false;
  for (Archive a : required) anyPresent |= state.Archives[a].Unusable != "missing";
  if (!anyPresent) {
    ShowFatal(state, "Error!", kDataMissing,
              folder +
                  " holds no game archives (mg_data.mbl, mg_gra.mbl, mg_bgm.mbl, "
                  "mg_anim.mbl)");
    return;
  }
  if (std::string p = ArchiveProblem(state, Archive::Data); !p.empty())
    ShowFatal(state, "Error!", kDataMissing, p);
  std::string others;
  for (Archive a : {Archive::Gra, Archive::Bgm, Archive::Anim}) {
    if (std::string p = ArchiveProblem(state, a); !p.empty())
      others += (others.empty() ? "" : "; ") + p;
  }
  if (!others.empty()) ShowFatal(state, "Error!", kDataMissing, others);
}

}  // namespace

void FormCreate(GameState& state, const StartupOptions& options) {
  state.QuitRequested = false;
  state.GameDir = options.gameDir;
  state.SaveDir = ResolveSaveDir(options.gameDir, options.saveDir);
  ReadInstallSettings(state, *state.Services.Store, options.currentDir);
  if (state.Settings.GameDir == "NULL") {
    ShowFatal(state, "Warning", "先にセットアップを実行してください。",
              "the setting GameDir is NULL: the installer has not run");
  }
  state.BoldStyle = true;
  InitialiseGame(state, options);
  ThePlatform().SetTitle("ヴェルタ");
}

void InitialiseGame(GameState& state, const StartupOptions& options) {
  Platform& platform = ThePlatform();

  // x86-64 always has the vector unit the kernels were written for; --cpu-level forces the
  // fallbacks (and the question the original asked on such machines).
  state.CpuLevel = options.cpuLevel.value_or(2);
  if (state.CpuLevel != 2) {
    auto answer = ShowMessageBox(
        state, "Error!",
        "ＭＭＸを認識できませんでした。\nＭＭＸ非対応ＣＰＵでは動作しませんが、強行しますか？\n"
        "（ＭＭＸ非対応ＣＰＵであることが分かっている場合には必ず「いいえ」を選択してください）",
        MessageBoxButtons::YesNo, MessageBoxIcon::Stop);
    if (answer == MessageBoxAnswer::No) state.QuitRequested = true;
  }

  state.SoundDevicePresent = platform.SoundOutputPresent();

  // The archive indexes are read here, before the settings, so that the check of the required
  // data can tell a missing archive from one that cannot be used. Files are found as the reader
  // finds them (a copy from a CD may have upper-case names).
  LoadArchiveIndexes(state, state.GameDir);
  CheckRequiredArchives(state);

  int desktopWidth = 0, desktopHeight = 0;
  platform.GetDesktopSize(desktopWidth, desktopHeight);
  LoadSettings(state, *state.Services.Store, desktopWidth, desktopHeight);
  platform.SetWindowPosition(state.Settings.Left, state.Settings.Top);

  // The story text needs a Japanese face; without one the game cannot show its text.
  if (state.Services.Glyphs) {
    const std::string fontProblem = state.Services.Glyphs->StartupProblem();
    if (!fontProblem.empty()) ShowFatal(state, "Error!", fontProblem.c_str());
  }
  ApplyTextFont(state);

  LoadInterfacePictures(state);
  platform.WindowSurface().Fill(0);

  ResetScriptState(state);

  // Clear E, the picture-seen flags and the reserved area after them, F, V and S; P, T and G
  // keep their values.
  auto& flags = state.Vars.Flags;
  ClearFlagSpace(state, FlagSpace::E);
  ClearFlagSpace(state, FlagSpace::Seen);
  std::fill(flags.begin() + kFlagBytesReserved, flags.begin() + kFlagBytesT, 0);
  ClearStoryFlagsAndValues(state);
  std::fill(state.Vars.Values.begin() + kValueS, state.Vars.Values.begin() + kValueG, 0);
  state.Vars.SaveTable.fill(0);
  state.Vars.S(ClearCount) = state.Settings.Clear;

  // Writes that a crash interrupted leave their temporary files behind.
  RemoveAbandonedTempFiles(SaveFolderPath(state, "."));
  RemoveAbandonedTempFiles(SaveFolderPath(state, "save"));
  LoadRecollectionTable(state);
  SyncGlobalData(state);

  state.Text.Backlog.fill(0);
  state.Text.BacklogCount = 0;
  state.Text.BacklogWritePos = 0;
  state.Vars.S(CurrentMusicTrack) = 0;
  state.Vars.S(SaveEnable) = 0;
  UpdateToolbar(state);
  state.Vars.S(LeftFigureX) = 200;
  state.Vars.S(RightFigureX) = 600;
  state.Vars.S(AutoLevelMemory) = 5;
  state.Text.WindowVisible = false;
  state.Text.NovelLayout = false;
  state.PromptKind = 0;
  state.Text.BacklogOpen = false;
  state.TransitionRunning = false;
  state.SkipRequest = 0;
  state.Vars.S(31) = 0;

  for (auto& slot : state.NameSlots) slot.fill(0);
  SetNameSlot(state, 0, state.Settings.PlayerName);
  SetNameSlot(state, 1, "\x8c\xa0\x95\xba\x89\x71");  // "権兵衛"

  state.FirstPassPending = true;
}

void StartGame(GameState& state) {
  Platform& platform = ThePlatform();
  if (state.QuitRequested) {
    CloseMainWindow(state);
    return;
  }
  platform.WindowSurface().Fill(0);
  state.Layers.ScreenSurface.Fill(0);
  platform.Present();
  if (state.Settings.SMode != 0) platform.SetScreenMode(state.Settings.SMode);
  ApplyTextFont(state);
  state.Script.CallDepth = 0;
  state.Script.StartScriptName = "main";
  FindScript(state, "main", 1);
  InitSound(state);
}

bool FormCloseQuery(GameState& state) {
  if (state.QuitRequested) return true;
  SyncGlobalData(state);
  if (state.TransitionRunning) {
    state.SkipRequest = 2;
    return false;
  }
  if (state.EffectBusy) return false;
  return AskToQuit(state);
}

bool AskToQuit(GameState& state) {
  Platform& platform = ThePlatform();
  // Cancel must leave the script exactly as it was, so the running flag is put back as found
  // (the original set it unconditionally, which woke a script paused by an effect).
  const bool wasRunning = state.Script.ScriptRunning;
  state.Script.ScriptRunning = false;
  Bitmap saved = platform.WindowSurface();
  auto answer = ShowMessageBox(state, "確認", kAskQuit, MessageBoxButtons::OkCancel,
                               MessageBoxIcon::Question);
  platform.WindowSurface() = saved;
  platform.Present();
  state.Script.ScriptRunning = wasRunning;
  return answer == MessageBoxAnswer::Ok;
}

void CloseMainWindow(GameState& state) {
  if (state.WindowClosed) return;
  if (FormCloseQuery(state)) state.WindowClosed = true;
}

void FormDestroy(GameState& state) {
  StopMusic(state);
  ShutdownSound(state);
  ThePlatform().SetScreenMode(0);
}

}  // namespace hotaru
