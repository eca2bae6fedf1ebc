/*
 * Draws and runs the tool bar's four buttons and the pop-up menu of its first one. Which buttons
 * are live comes from ToolbarEnabledFor; UpdateToolbar stores that answer with the caption colour
 * and redraws, while RefreshToolbar redraws only when either changed. The menu draws straight onto
 * the window surface: OpenMenu saves the pixels under it into MenuSaved, DrawMenu repaints it on
 * each hover change, and CloseMenu copies the saved pixels back, so OpenMenu must come before
 * DrawMenu and CloseMenu. A chosen menu item either closes the main window or asks the title
 * prompt.
 */
#include "system/toolbar.h"

#include <string_view>

#include "audio/sound.h"
#include "common/bitmap.h"
#include "common/trace.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "system/prompt.h"
#include "system/save_screen.h"
#include "system/skip_auto.h"
#include "text/ui_text.h"

namespace hotaru {
namespace {

constexpr std::array<std::string_view, 4> kCaptions = {
    "\x8f\x49\x97\xb9",          // 終了
    "\x83\x8d\x81\x5b\x83\x68",  // ロード
    "\x83\x5a\x81\x5b\x83\x75",  // セーブ
    "\x90\xdd\x92\xe8",          // 設定
};
constexpr std::array<std::string_view, 2> kMenuItems = {
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe9",  // タイトルへ戻る
    "\x83\x51\x81\x5b\x83\x80\x8f\x49\x97\xb9",                  // ゲーム終了
};
constexpr UiTextStyle kCaptionStyle{9, false, false};
constexpr uint32_t kFace = 0xC0C0C0, kLight = 0xFFFFFF, kDark = 0x808080, kBlack = 0x000000;
constexpr uint32_t kAutoBlue = 0xFF0000;
constexpr uint32_t kMenuHighlight = 0x6A240A;  // the selection colour of menus (0x00BBGGRR)

// Fills the rectangle clipped to the bitmap, so parts outside it, or a zero or negative size, draw
// nothing. The colour's top byte goes to the pixel's first byte: kAutoBlue 0xFF0000 writes FF, 00,
// 00.
void FillRect(Bitmap& b, int x, int y, int w, int h, uint32_t colour) {
  for (int yy = std::max(y, 0); yy < std::min(y + h, b.Height); ++yy)
    for (int xx = std::max(x, 0); xx < std::min(x + w, b.Width); ++xx) {
      uint8_t* p = b.At(xx, yy);
      p[0] = uint8_t(colour >> 16);
      p[1] = uint8_t(colour >> 8);
      p[2] = uint8_t(colour);
    }
}

// A 3D edge: light on the top and left, dark on the bottom and right (swapped when pressed in).
void Edge(Bitmap& b, int x, int y, int w, int h, bool raised) {
  // Each side is a one-pixel line; the bottom and right lines are drawn last and so own the
  // corners they share with the top and left lines.
  const uint32_t tl = raised ? kLight : kDark, br = raised ? kDark : kLight;
  FillRect(b, x, y, w, 1, tl);
  FillRect(b, x, y, 1, h, tl);
  FillRect(b, x, y + h - 1, w, 1, br);
  FillRect(b, x + w - 1, y, 1, h, br);
}

void DrawMenu(GameState& state) {
  Bitmap& window = ThePlatform().WindowSurface();
  // Two item rows plus two pixels of border above and below.
  const int h = kMenuItemHeight * 2 + 4;
  FillRect(window, kMenuX, kMenuY, kMenuWidth, h, kFace);
  Edge(window, kMenuX, kMenuY, kMenuWidth, h, true);
  for (int i = 0; i < 2; ++i) {
    const int y = kMenuY + 2 + i * kMenuItemHeight;
    const bool hot = state.Input.MenuHover == i;
    // The hovered item gets the highlight and light text; the others stay black on the face
    // colour.
    if (hot) FillRect(window, kMenuX + 2, y, kMenuWidth - 4, kMenuItemHeight, kMenuHighlight);
    DrawUiText(state, window, kMenuX + 12, y + 4, kMenuItems[size_t(i)], kCaptionStyle,
               hot ? kLight : kBlack);
  }
  ThePlatform().Present();
}

void OpenMenu(GameState& state) {
  Bitmap& window = ThePlatform().WindowSurface();
  Bitmap& saved = state.Input.MenuSaved;
  // The saved area has exactly the menu's size; each row copies Stride() bytes out of the window,
  // so the menu area must lie inside the window surface.
  saved.Resize(kMenuWidth, kMenuItemHeight * 2 + 4);
  for (int y = 0; y < saved.Height; ++y)
    std::copy_n(window.At(kMenuX, kMenuY + y), saved.Stride(), saved.Row(y));
  state.Input.MenuOpen = true;
  // MenuHover -1 means no item is lit when the menu opens.
  state.Input.MenuHover = -1;
  DrawMenu(state);
}

}  // namespace

std::array<bool, 4> ToolbarEnabledFor(bool busy, int32_t saveEnable, bool saveScreenOpen,
                                      bool backlogOpen) {
  std::array<bool, 4> on{};
  // While busy all four buttons stay off.
  if (busy) return on;
  // Quit and Settings need only the backlog closed; Load needs the save screen closed and
  // SaveEnable 0 or 1; Save needs both closed and SaveEnable 0. E.g. SaveEnable 1 with nothing
  // open enables Quit, Load and Settings but not Save.
  on[kToolQuit] = on[kToolSettings] = !backlogOpen;
  on[kToolLoad] = !saveScreenOpen && (saveEnable == 0 || saveEnable == 1);
  on[kToolSave] = !saveScreenOpen && !backlogOpen && saveEnable == 0;
  return on;
}

int ToolbarButtonAt(int x, int y) {
  // Outside the buttons' row nothing is hit; within it, button i spans kToolButtonWidth pixels
  // from kToolButtonX + i x kToolButtonPitch, and the gaps between buttons give -1.
  if (y < kToolButtonY || y >= kToolButtonY + kToolButtonHeight) return -1;
  for (int i = 0; i < 4; ++i) {
    const int left = kToolButtonX + i * kToolButtonPitch;
    if (x >= left && x < left + kToolButtonWidth) return i;
  }
  return -1;
}

int MenuItemAt(int x, int y) {
  if (x < kMenuX || x >= kMenuX + kMenuWidth) return -1;
  // The row counts from two pixels below kMenuY, past the border, so row / kMenuItemHeight gives
  // item 0 or 1.
  const int row = y - (kMenuY + 2);
  if (row < 0 || row >= 2 * kMenuItemHeight) return -1;
  return row / kMenuItemHeight;
}

bool ToolbarWantedAt(int x, int y) {
  return y < 30 && x < 400;
}

namespace {

std::array<bool, 4> ToolbarEnabledNow(const GameState& state) {
  // Busy covers a running effect, any prompt and the open menu.
  const bool busy = state.EffectBusy || state.PromptKind != 0 || state.Input.MenuOpen;
  return ToolbarEnabledFor(busy, state.Vars.S(SaveEnable), state.SaveLoadScreen != 0,
                           state.Text.BacklogOpen);
}

}  // namespace

void UpdateToolbar(GameState& state) {
  state.Input.ToolbarEnabled = ToolbarEnabledNow(state);
  // The colour is stored beside the enabled set so RefreshToolbar can tell when either has gone
  // stale.
  state.Input.ToolbarCaptionBlue = state.SaveCaptionBlue;
  DrawToolbar(state);
}

void RefreshToolbar(GameState& state) {
  if (ToolbarEnabledNow(state) != state.Input.ToolbarEnabled ||
      state.SaveCaptionBlue != state.Input.ToolbarCaptionBlue)
    UpdateToolbar(state);
}

void DrawToolbar(GameState& state) {
  Bitmap& bar = ThePlatform().ToolbarSurface();
  // Without a tool bar surface nothing is drawn.
  if (bar.Empty()) return;
  bar.Fill(kFace);
  FillRect(bar, 0, 0, bar.Width, 1, kLight);
  FillRect(bar, 0, bar.Height - 1, bar.Width, 1, kDark);
  const UiTextStyle style = kCaptionStyle;
  for (int i = 0; i < 4; ++i) {
    const int x = kToolButtonX + i * kToolButtonPitch;
    const bool enabled = state.Input.ToolbarEnabled[size_t(i)];
    // Only an enabled button under the pointer gets a raised edge.
    if (enabled && state.Input.ToolbarHover == i)
      Edge(bar, x, kToolButtonY, kToolButtonWidth, kToolButtonHeight, true);
    std::string_view caption = kCaptions[size_t(i)];
    const int w = MeasureUiText(state, caption, style);
    const int tx = x + (kToolButtonWidth - w) / 2, ty = kToolButtonY + 4;
    // A disabled caption is drawn twice, light one pixel down and right, then dark on top, which
    // gives it an engraved look.
    if (!enabled) {
      DrawUiText(state, bar, tx + 1, ty + 1, caption, style, kLight);
      DrawUiText(state, bar, tx, ty, caption, style, kDark);
    } else {
      // Only the save caption turns blue, and only while SaveCaptionBlue is set, which
      // SetAutoLevel ties to auto mode.
      const bool blue = i == kToolSave && state.SaveCaptionBlue;
      DrawUiText(state, bar, tx, ty, caption, style, blue ? kAutoBlue : kBlack);
    }
  }
  ThePlatform().Present();
}

void ToolbarMouseMove(GameState& state, int x, int y) {
  const int hit = ToolbarButtonAt(x, y);
  // Redraws only when the hovered button changes.
  if (hit == state.Input.ToolbarHover) return;
  state.Input.ToolbarHover = hit;
  DrawToolbar(state);
}

void ToolbarMouseDown(GameState& state, int x, int y, MouseButton button) {
  // A click on the tool bar while the menu is open only closes the menu, as menus do.
  if (state.Input.MenuOpen) return CloseMenu(state);
  // Only the left button clicks a tool bar button.
  if (button != MouseButton::Left) return;
  // Maps ToolbarButtonAt's index 0..3 to the button, in the same order as kCaptions.
  static constexpr ToolbarButton kButtons[] = {ToolbarButton::Quit, ToolbarButton::Load,
                                               ToolbarButton::Save, ToolbarButton::Settings};
  const int hit = ToolbarButtonAt(x, y);
  if (hit >= 0) ToolbarButtonClick(state, kButtons[hit]);
}

void ToolbarButtonClick(GameState& state, ToolbarButton button) {
  // The enabled set is recomputed first, so the click is judged on the current state rather than
  // on the last drawing.
  UpdateToolbar(state);
  switch (button) {
    case ToolbarButton::Quit:
      if (!state.Input.ToolbarEnabled[kToolQuit]) return;
      // Opening the menu, like Settings, ends skipping and auto mode first whatever BreakonSelect
      // says.
      StopSkipAndAuto(state, true);
      OpenMenu(state);
      // Redrawn after MenuOpen is set, which counts as busy and turns every button off.
      UpdateToolbar(state);
      return;
    case ToolbarButton::Load:
      if (state.Input.ToolbarEnabled[kToolLoad]) OpenSaveScreen(state, false);
      return;
    case ToolbarButton::Save:
      if (state.Input.ToolbarEnabled[kToolSave]) OpenSaveScreen(state, true);
      return;
    case ToolbarButton::Settings:
      if (!state.Input.ToolbarEnabled[kToolSettings]) return;
      StopSkipAndAuto(state, true);
      PlayNamedSound(state, "SSE01");
      Trace(state.Services.Trace, 3, "not yet: settings dialog");
      return;
  }
}

bool MenuIsOpen(const GameState& state) {
  return state.Input.MenuOpen;
}

void MenuMouseMove(GameState& state, int x, int y) {
  const int hit = MenuItemAt(x, y);
  if (hit == state.Input.MenuHover) return;
  state.Input.MenuHover = hit;
  DrawMenu(state);
}

void MenuMouseDown(GameState& state, int x, int y) {
  const int hit = MenuItemAt(x, y);
  // A press outside both items closes the menu without choosing.
  if (hit < 0) {
    CloseMenu(state);
    return;
  }
  MenuItemChosen(state, hit == 0 ? MenuItem::Title : MenuItem::Exit);
}

void CloseMenu(GameState& state) {
  // Closing twice does nothing: the saved pixels are written back only while the menu is open.
  if (!state.Input.MenuOpen) return;
  Bitmap& window = ThePlatform().WindowSurface();
  const Bitmap& saved = state.Input.MenuSaved;
  for (int y = 0; y < saved.Height; ++y)
    std::copy_n(saved.Row(y), saved.Stride(), window.At(kMenuX, kMenuY + y));
  // MenuSaved is emptied once the pixels are back.
  state.Input.MenuSaved = Bitmap();
  state.Input.MenuOpen = false;
  state.Input.MenuHover = -1;
  ThePlatform().Present();
  // The menu no longer counts as busy, so the buttons come back on.
  UpdateToolbar(state);
}

void MenuItemChosen(GameState& state, MenuItem item) {
  CloseMenu(state);
  // Exit closes the main window at once, with no prompt; the title item asks first, and is dropped
  // while a prompt is up or an effect runs.
  if (item == MenuItem::Exit) {
    CloseMainWindow(state);
    return;
  }
  if (state.PromptKind != 0 || state.EffectBusy) return;
  ShowPrompt(state, kPromptTextTitle, kPromptTitle);
}

}  // namespace hotaru
