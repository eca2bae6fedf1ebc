/*
 * Keeps the backlog lines in fixed slots of Text.Backlog and shows them in a scrolling viewer.
 * Line i sits at i * kBacklogLineSize, BacklogCount counts the complete lines, and BacklogWritePos
 * is the byte offset of the next byte in the open slot after them. AppendBacklog and
 * CloseBacklogLine first repair a count or write position out of range, so bad saved values cannot
 * write outside the buffer. OpenBacklog keeps ScreenSurface in WorkSurface and builds BacklogBase,
 * the darkened panel with shadow and arrows. DrawBacklog copies BacklogBase into BacklogView and
 * draws the lines on it; CloseBacklog puts WorkSurface back.
 */
#include "text/backlog.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "graphics/glyphs.h"
#include "graphics/kernels.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "system/toolbar.h"
#include "text/message_window.h"

namespace hotaru {

namespace {

// With 60-byte slots a line holds at most 59 bytes of text.
constexpr int kLineBytes = kBacklogLineSize - 1;  // the last byte of a slot is its NUL

// Keeps the write position inside the current slot, whatever a loaded save file held.
int LineStart(const TextState& text) {
  // The open slot is the one after the complete lines: with count 3 and 60-byte slots it starts at
  // byte 180.
  return kBacklogLineSize * text.BacklogCount;
}

constexpr int kPanelX = 40, kPanelY = 20, kPanelWidth = 460, kPanelHeight = 420;
constexpr int kGlassWidth = 440, kGlassHeight = 400;
constexpr int kArrowSize = 32, kArrowX = 408, kUpArrowY = 0, kDownArrowY = 368;
// 22 lines fit on the panel; each arrow click moves the view by 4 lines.
constexpr int kShownLines = 22, kScrollStep = 4;
constexpr int kTextX = 4, kTextY = 4, kTextPitch = 18, kTextHeight = 16;

// The panel with the lines of the current scroll position, shown on the window and on
// ScreenSurface.
void DrawBacklog(GameState& state) {
  TextState& text = state.Text;
  // Each draw starts from the clean panel, so the text of the previous scroll position is gone.
  text.BacklogView = text.BacklogBase;
  const int first = std::max(0, text.BacklogCount - text.BacklogScroll - kShownLines);
  const TextStyle style{
      state.Services.Glyphs ? std::string_view(state.Services.Glyphs->TextFaceName()) : kFaceMincho,
      false, kTextHeight, true};
  for (int i = 0; i < kShownLines && first + i < text.BacklogCount; ++i)
    DrawText(state, text.BacklogView, kTextX, kTextY + kTextPitch * i,
             BacklogLine(state, first + i), style, 0xFFFFFF);
  const Bitmap& view = text.BacklogView;
  // The panel is drawn into ScreenSurface as well, and stays there until CloseBacklog copies
  // WorkSurface back.
  CopyRect(state.Layers.ScreenSurface, kPanelX, kPanelY, view, 0, 0, view.Width, view.Height);
  CopyRect(ThePlatform().WindowSurface(), kPanelX, kPanelY, view, 0, 0, view.Width, view.Height);
  ThePlatform().Present();
}

void BlendArrow(const Bitmap& sheet, int sheetY, Bitmap& panel, int x, int y) {
  // Each arrow row takes its image from columns 0..31 and its mask from 32..63; the up arrow uses
  // sheet rows 0..31, the down arrow rows 64..95. A sheet too small draws no arrow.
  if (sheet.Width < 2 * kArrowSize || sheet.Height < sheetY + kArrowSize) return;
  for (int r = 0; r < kArrowSize; ++r) {
    uint8_t* row = panel.At(x, y + r);
    MaskedBlendRow(row, sheet.At(0, sheetY + r), sheet.At(kArrowSize, sheetY + r), row,
                   size_t(kArrowSize) * 3);
  }
}

}  // namespace

void OpenBacklog(GameState& state) {
  TextState& text = state.Text;
  LayerState& layers = state.Layers;
  // WorkSurface holds the screen without the panel for CloseBacklog.
  layers.WorkSurface = layers.ScreenSurface;
  Bitmap& panel = text.BacklogBase;
  panel.Resize(kPanelWidth, kPanelHeight);
  CopyRect(panel, 0, 0, layers.ScreenSurface, kPanelX, kPanelY, kPanelWidth, kPanelHeight);
  // Dark blue glass, and a drop shadow 20 pixels to the right and below.
  for (int y = 0; y < kGlassHeight; ++y) {
    uint8_t* p = panel.Row(y);
    for (int x = 0; x < kGlassWidth; ++x, p += 3) {
      // Every byte is cut to a quarter, and the first byte of each pixel also gets 0x80, so it
      // ends in 128..191 while the other two end in 0..63.
      p[0] = uint8_t((p[0] / 4) | 0x80);
      p[1] = uint8_t(p[1] / 4);
      p[2] = uint8_t(p[2] / 4);
    }
  }
  auto halve = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y) {
      uint8_t* p = panel.At(x0, y);
      for (int i = 0; i < (x1 - x0) * 3; ++i) p[i] = uint8_t(p[i] / 2);
    }
  };
  // Two strips that do not overlap: x 440..459 for y 20..399, then x 20..459 for y 400..419.
  halve(kGlassWidth, 20, kPanelWidth, kGlassHeight);
  halve(20, kGlassHeight, kPanelWidth, kPanelHeight);
  BlendArrow(text.BacklogSheet, 0, panel, kArrowX, kUpArrowY);
  BlendArrow(text.BacklogSheet, 64, panel, kArrowX, kDownArrowY);
  // The viewer always opens at the newest page.
  text.BacklogScroll = 0;
  DrawBacklog(state);
  text.BacklogOpen = true;
  // The buttons without hover while the viewer is open.
  for (auto& button : state.ButtonStates)
    if (button == 2) button = 0;
  state.HoveredButton = 0;
  DrawButtons(state, 1);
  UpdateToolbar(state);  // "終了", "セーブ" and "設定" are off while the viewer is open
}

void CloseBacklog(GameState& state) {
  TextState& text = state.Text;
  LayerState& layers = state.Layers;
  // ScreenSurface is only restored when WorkSurface is a full-screen bitmap; otherwise the panel
  // stays drawn there.
  if (layers.WorkSurface.Width == kScreenWidth && layers.WorkSurface.Height == kScreenHeight) {
    layers.ScreenSurface = layers.WorkSurface;
    CopyRect(ThePlatform().WindowSurface(), 0, 0, layers.WorkSurface, 0, 0, kScreenWidth,
             kScreenHeight);
    ThePlatform().Present();
  }
  text.BacklogBase = Bitmap();
  text.BacklogView = Bitmap();
  text.BacklogOpen = false;
  // Backspace lights the backlog button while the viewer is open.
  if (state.ButtonStates[kButtonBacklog - 1] == kButtonLit)
    state.ButtonStates[kButtonBacklog - 1] = kButtonNormal;
  UpdateToolbar(state);
  DrawButtons(state, 1);
}

void ScrollBacklog(GameState& state, int delta) {
  TextState& text = state.Text;
  if (delta > 0) {
    const int next = text.BacklogScroll + kScrollStep;
    // A step back is taken only if a full page is still left above it: with 30 lines, scroll 4
    // becomes 8 (30 - 22 >= 8), but 8 does not become 12.
    if (text.BacklogCount - kShownLines >= next) text.BacklogScroll = next;
  } else {
    text.BacklogScroll = std::max(0, text.BacklogScroll - kScrollStep);
  }
  DrawBacklog(state);
}

void BacklogClick(GameState& state, int x, int y) {
  // Window coordinates of the arrows: the panel is at 40,20 and the arrows at x 408, so both span
  // x 449..479; the up arrow spans y 21..51 and the down arrow y 389..419.
  if (x > 448 && x < 480 && y > 20 && y < 52) {
    ScrollBacklog(state, 1);
  } else if (x > 448 && x < 480 && y > 388 && y < 420) {
    ScrollBacklog(state, -1);
  } else {
    DrawBacklog(state);
  }
}

void AppendBacklog(GameState& state, uint8_t byte) {
  TextState& text = state.Text;
  // A count outside 0..kBacklogLines, as a loaded save may hold, starts the backlog over.
  if (text.BacklogCount < 0 || text.BacklogCount > kBacklogLines) text.BacklogCount = 0;
  const int start = LineStart(text);
  // A write position outside the open slot is moved to the end of the text already in that slot.
  if (text.BacklogWritePos < start || text.BacklogWritePos > start + kLineBytes)
    text.BacklogWritePos =
        start +
        int(strnlen(reinterpret_cast<const char*>(&text.Backlog[size_t(start)]), kLineBytes));
  // A full line drops every further byte until CloseBacklogLine.
  if (text.BacklogWritePos >= start + kLineBytes) return;
  // A character that begins in the last free byte would be cut in half: the line is full.
  if (text.BacklogWritePos == start + kLineBytes - 1 && sjis::IsLeadByte(byte)) {
    // Walks the line by characters: if the walk lands on the write position the byte starts a new
    // character and the line is closed; if it passes over, the byte completes a character already
    // begun and is written. With 59 usable bytes, a lead byte at offset 58 ends the line at 58
    // bytes.
    int pos = start;
    while (pos < text.BacklogWritePos) pos += sjis::IsLeadByte(text.Backlog[size_t(pos)]) ? 2 : 1;
    if (pos == text.BacklogWritePos) {
      text.BacklogWritePos = start + kLineBytes;
      return;
    }
  }
  text.Backlog[size_t(text.BacklogWritePos++)] = byte;
  // The terminator after the last byte lands at most on the slot's last byte.
  text.Backlog[size_t(text.BacklogWritePos)] = 0;
}

void CloseBacklogLine(GameState& state) {
  TextState& text = state.Text;
  if (text.BacklogCount < 0 || text.BacklogCount > kBacklogLines) text.BacklogCount = 0;
  const int start = LineStart(text);
  // The clamp keeps the zeroing inside the open slot even if the write position is out of range.
  const int end = std::clamp(text.BacklogWritePos, start, start + kLineBytes);
  std::memset(&text.Backlog[size_t(end)], 0, size_t(start + kBacklogLineSize - end));
  if (text.BacklogCount < kBacklogLines) {
    ++text.BacklogCount;
  } else {
    std::memmove(text.Backlog.data(), text.Backlog.data() + kBacklogLineSize,
                 size_t(kBacklogLines) * kBacklogLineSize);
  }
  // The new open slot is cleared in full.
  text.BacklogWritePos = LineStart(text);
  std::memset(&text.Backlog[size_t(text.BacklogWritePos)], 0, kBacklogLineSize);
}

std::string_view BacklogLine(const GameState& state, int i) {
  const TextState& text = state.Text;
  // i may equal kBacklogLines, the open slot when the backlog is full.
  if (i < 0 || i > kBacklogLines) return {};
  const char* line = reinterpret_cast<const char*>(&text.Backlog[size_t(i) * kBacklogLineSize]);
  return std::string_view(line, strnlen(line, kBacklogLineSize - 1));
}

}  // namespace hotaru
