#include "shell/lifecycle.h"

#include <cstring>
#include <filesystem>

#include "audio/sound.h"
#include "common/sjis.h"
#include "graphics/glyph_cache.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "resources/archive.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "shell/message_box.h"
#include "shell/settings_store.h"
#include "system/global_data.h"
#include "system/save_files.h"
#include "system/toolbar.h"
#include "text/message_window.h"
#include "tools/dev_trace.h"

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

void ShowFatal(GameState& state, const char* caption, const char* text) {
  ShowMessageBox(state, caption, text, MessageBoxButtons::Ok, MessageBoxIcon::Stop);
  state.QuitRequested = true;
}

}  // namespace

void FormCreate(GameState& state, const StartupOptions& options) {
  state.QuitRequested = false;
  state.GameDir = options.gameDir;
  state.SaveDir = ResolveSaveDir(options.gameDir, options.saveDir);
  ReadInstallSettings(state, *state.Services.Store, options.currentDir);
  if (state.Settings.GameDir == "NULL") {
    ShowMessageBox(state, "Warning", "先にセットアップを実行してください。", MessageBoxButtons::Ok,
                   MessageBoxIcon::Stop);
    state.QuitRequested = true;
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

  // Found as the archive reader finds them (a copy from a CD may have upper-case names).
  auto present = [&](const char* name) { return fs::exists(GameFilePath(state.GameDir, name)); };
  if (!present("mg_data.mbl")) ShowFatal(state, "Error!", kDataMissing);
  if (!present("mg_gra.mbl") || !present("mg_bgm.mbl") || !present("mg_anim.mbl"))
    ShowFatal(state, "Error!", kDataMissing);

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

  // The archive indexes are read before the interface pictures are loaded from them.
  LoadArchiveIndexes(state, state.GameDir);
  LoadInterfacePictures(state);
  platform.WindowSurface().Fill(0);

  ResetScriptState(state);

  // Clear E, the picture-seen flags and the reserved area after them, F, V and S; P, T and G
  // keep their values.
  auto& flags = state.Vars.Flags;
  std::fill(flags.begin() + kFlagBytesE, flags.begin() + kFlagBytesT, 0);
  std::fill(flags.begin() + kFlagBytesF, flags.end(), 0);
  std::fill(state.Vars.Values.begin() + kValueV, state.Vars.Values.begin() + kValueP, 0);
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
