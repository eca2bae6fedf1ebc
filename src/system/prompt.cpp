/*
 * Draws and runs the yes/no prompt over a band of the screen. ShowPrompt captures the band of
 * ScreenSurface at kPromptBandY into PromptSaved, darkens PromptBand and writes the centred
 * question on it. ShowBand then paints the two options in their current highlight onto both
 * ScreenSurface and the window. PromptHover moves the highlight by pointer position. PromptClick
 * puts the saved band back, clears the prompt state and, only when the click is not a right click
 * and the yes option is highlighted, performs the action for the prompt's kind. PromptKind doubles
 * as the open flag that PromptOpen reads.
 */
#include "system/prompt.h"

#include "common/trace.h"
#include "graphics/kernels.h"
#include "platform/platform.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "system/save_files.h"
#include "system/save_game.h"
#include "system/save_screen.h"
#include "system/screens.h"
#include "system/toolbar.h"
#include "text/message_window.h"
#include "text/ui_text.h"

namespace hotaru {
namespace {

constexpr std::string_view kYes = "\x82\xcd\x82\xa2";         // はい
constexpr std::string_view kNo = "\x82\xa2\x82\xa2\x82\xa6";  // いいえ
constexpr int kYesX = 300, kNoX = 390, kOptionsY = 44, kQuestionY = 12;
constexpr UiTextStyle kPromptStyle{24, false, false};

// Copies up to kPromptBandHeight rows, starting at srcY in src and dstY in dst, and stops at the
// bottom of either bitmap. Each row copies the smaller of the two strides, so the row length fits
// both bitmaps.
void CopyBand(Bitmap& dst, int dstY, const Bitmap& src, int srcY) {
  for (int r = 0; r < kPromptBandHeight; ++r) {
    if (dstY + r >= dst.Height || srcY + r >= src.Height) break;
    std::copy_n(src.Row(srcY + r), std::min(dst.Stride(), src.Stride()), dst.Row(dstY + r));
  }
}

// Puts the band with its options in the current highlight on ScreenSurface and the window.
void ShowBand(GameState& state) {
  Bitmap band = state.Input.PromptBand;
  const bool yes = state.Input.PromptYes;
  DrawUiText(state, band, kYesX, kOptionsY, kYes, kPromptStyle,
             yes ? kPromptHighlight : kPromptDim);
  DrawUiText(state, band, kNoX, kOptionsY, kNo, kPromptStyle, yes ? kPromptDim : kPromptHighlight);
  // Both surfaces get the band so they agree; RestoreBand later puts PromptSaved back on both.
  CopyBand(state.Layers.ScreenSurface, kPromptBandY, band, 0);
  CopyBand(ThePlatform().WindowSurface(), kPromptBandY, band, 0);
  ThePlatform().Present();
}

// Undoes ShowPrompt: puts the captured picture back on both surfaces, presents it, then empties
// both bitmaps.
void RestoreBand(GameState& state) {
  CopyBand(state.Layers.ScreenSurface, kPromptBandY, state.Input.PromptSaved, 0);
  CopyBand(ThePlatform().WindowSurface(), kPromptBandY, state.Input.PromptSaved, 0);
  ThePlatform().Present();
  state.Input.PromptSaved = Bitmap();
  state.Input.PromptBand = Bitmap();
}

// Clears a pending window choice only when InteractionKind is 1. It then resets the call stack and
// script state, loads "main2" as the start script, clears the waits, closes the save screen if one
// is open, and enters script mode.
void ReturnToTitle(GameState& state) {
  if (state.InteractionKind == 1) CloseWindowChoice(state);
  HideWindow(state);
  state.Script.CallDepth = 0;
  ResetScriptState(state);
  state.Script.StartScriptName = "main2";
  FindScript(state, "main2", kLoadMain);
  state.InteractionKind = 0;
  state.ClickWait = 0;
  if (state.SaveLoadScreen != 0) CloseSaveScreen(state);
  SetGameMode(state, kModeScript);
}

}  // namespace

// Example: row 0 gives 255 and row 15 gives 255 - 180 = 75. Rows 16..71 give 63. Row 72 gives 255
// - 12 * (87 - 72) = 75, and row 87 gives 255.
int PromptRowFactor(int row) {
  if (row < 16) return 255 - 12 * row;
  if (row >= kPromptBandHeight - 16) return 255 - 12 * (kPromptBandHeight - 1 - row);
  return 63;
}

// Stops at kPromptBandHeight rows even when the bitmap is taller. Each row is scaled in place by
// its factor out of 256.
void DarkenPromptBand(Bitmap& band) {
  for (int r = 0; r < band.Height && r < kPromptBandHeight; ++r)
    ScaleRow(band.Row(r), band.Row(r), size_t(band.Stride()), PromptRowFactor(r));
}

// Points on the boundary, such as y 193, y 220 or x 370, count as not over the yes option.
bool PromptYesAt(int x, int y) {
  return y > 193 && y < 220 && x >= 300 && x < 370;
}

void ShowPrompt(GameState& state, std::string_view sjisText, int32_t kind) {
  InputState& in = state.Input;
  // The band under the prompt is captured before anything is drawn, so RestoreBand can put it
  // back.
  in.PromptSaved.Resize(kScreenWidth, kPromptBandHeight);
  CopyBand(in.PromptSaved, 0, state.Layers.ScreenSurface, kPromptBandY);
  in.PromptBand = in.PromptSaved;
  DarkenPromptBand(in.PromptBand);
  // The question is centred: a text 200 pixels wide starts at (kScreenWidth - 200) / 2.
  const int width = MeasureUiText(state, sjisText, kPromptStyle);
  DrawUiText(state, in.PromptBand, (kScreenWidth - width) / 2, kQuestionY, sjisText, kPromptStyle,
             0xFFFFFF);
  // Every prompt opens with the no option highlighted, so a click made without first hovering over
  // the yes option only closes the prompt.
  in.PromptYes = false;
  state.PromptKind = kind;
  ShowBand(state);
  UpdateToolbar(state);
}

void PromptHover(GameState& state, int x, int y) {
  const bool yes = PromptYesAt(x, y);
  // Redraws only when the highlight flips, so pointer motion within one option presents nothing.
  if (yes == state.Input.PromptYes) return;
  state.Input.PromptYes = yes;
  ShowBand(state);
}

void PromptClick(GameState& state, bool rightButton) {
  // The kind and the choice are read before they are reset below. The action then runs with the
  // prompt already closed and its band restored.
  const int32_t kind = state.PromptKind;
  const bool yes = state.Input.PromptYes && !rightButton;
  RestoreBand(state);
  state.PromptKind = 0;
  state.Input.PromptYes = false;
  if (yes) {
    switch (kind) {
      case kPromptQuickLoad:
        LoadGame(state, kQuickSlotFirst);
        break;
      case kPromptEndScene:
        ClearPage(state);
        HideWindow(state);
        state.SceneViewing = false;
        Trace(state.Services.Trace, 3, "not yet: gallery viewer VIEW_2");
        break;
      case kPromptTitle:
        ReturnToTitle(state);
        break;
      case kPromptSaveScreen:
        SaveScreenConfirmed(state);
        break;
      default:
        break;
    }
  }
  // Runs whether or not an action ran, since PromptKind has changed in either case.
  UpdateToolbar(state);
}

}  // namespace hotaru
