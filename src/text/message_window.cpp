/*
 * Draws the message window and keeps the current page. This covers the page text store with its
 * wrapping cursor, the frame, name plate, auto indicator and buttons built from interface sheets
 * over the background, the click-wait cursor, read marks, and a title card. ComposeWindowFrame
 * builds the frame over ComposeSurface and caches it until FrameCacheValid is cleared.
 * DrawNamePlate and DrawAutoIndicator use a shared mode: 0 only builds the image, 1 also copies it
 * onto ScreenSurface, and 2 also copies it onto the platform window and presents. A screen overlay
 * redraws the window and the page whenever the screen is rebuilt. Every drawing step branches on
 * the window layout or the novel layout, which has no frame, plate, indicator or buttons.
 */
#include "text/message_window.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/glyphs.h"
#include "graphics/kernels.h"
#include "graphics/layers.h"
#include "graphics/screen_overlays.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "resources/picture_loader.h"
#include "shell/game_state.h"
#include "system/skip_auto.h"
#include "text/backlog.h"

namespace hotaru {

namespace {

// Window geometry (game-surface pixels).
constexpr int kFrameX = 7, kFrameY = 455, kFrameWidth = 784, kFrameHeight = 138;
constexpr int kPlateX = 14, kPlateY = 410;
constexpr int kIndicatorX = 630, kIndicatorY = 431, kIndicatorWidth = 152, kIndicatorHeight = 24;
constexpr int kMarkerSize = 24;
constexpr int kButtonAreaX = 614, kButtonAreaY = 17;  // in the frame
constexpr int kButtonStripWidth = 160, kButtonStripHeight = 100;
constexpr int kCursorX = 583, kCursorY = 545, kCursorSize = 24;
// Wait cursor frames sit side by side on the parts sheet at y 305, 24 pixels apart, with their
// masks one row of frames lower, at y 329.
constexpr int kCursorSheetX = 88, kCursorSheetY = 305;
constexpr int kCursorFrames = 8;

// A button's rectangle in frame coordinates, plus the parts-sheet positions of its lit (state 1)
// and hovered (state 2) pictures. The same width and height are copied for both.
struct ButtonPlace {
  int left, top, right, bottom;  // in the frame, inclusive
  int litX, litY, hoverX, hoverY;
};
// The order matches state.ButtonStates; index 0 is the skip button, which MarkRead resets.
constexpr ButtonPlace kButtons[7] = {
    {735, 17, 763, 45, 60, 305, 30, 305},     // skip
    {663, 17, 722, 45, 218, 276, 154, 276},   // auto
    {775, 142, 799, 165, 434, 281, 69, 281},  // hide window
    {615, 49, 771, 69, 281, 297, 281, 297},   // quick save
    {615, 73, 771, 93, 437, 297, 437, 297},   // quick load
    {623, 17, 651, 45, 60, 276, 30, 276},     // backlog
    {615, 97, 771, 117, 593, 297, 593, 297},  // voice replay
};

// A character cell is at x = cellX0 + cellPitch x column and y = cellY0 + 32 x line. In the window
// layout, column 41 gives x = 33 + 13 x 41 = 566.
struct Layout {
  int cellX0, cellPitch, cellY0;
  int wrapColumn, hardColumn;
};
constexpr Layout kWindowLayout = {33, 13, 477, 41, 43};
constexpr Layout kNovelLayout = {28, 12, 32, 59, 61};

const Layout& CurrentLayout(const GameState& state) {
  return state.Text.NovelLayout ? kNovelLayout : kWindowLayout;
}

// The closing marks that may hang up to two cells past the wrap column.
bool IsClosingMark(std::string_view ch) {
  // Only two-byte Shift-JIS characters with lead byte 0x81 and one of the listed trail bytes count
  // as closing marks.
  if (ch.size() != 2 || uint8_t(ch[0]) != 0x81) return false;
  switch (uint8_t(ch[1])) {
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:
    case 0x48:
    case 0x49:
    case 0x66:
    case 0x6A:
    case 0x72:
    case 0x74:
    case 0x76:
    case 0x78:
    case 0x7A:
      return true;
    default:
      return false;
  }
}

constexpr std::string_view kOpeningQuote = "\x81\x75";            // 「
constexpr std::string_view kPlayerNameMark = "\x81\x90\x82\x4f";  // ＄０

// Blends rows of `src` at (sx, sy) through the rows of `mask` at (mx, my) over `back` at
// (bx, by) into `out` at (ox, oy), w x h pixels, all clipped to the bitmaps.
void BlendThroughMask(Bitmap& out, int ox, int oy, const Bitmap& back, int bx, int by,
                      const Bitmap& src, int sx, int sy, const Bitmap& mask, int mx, int my, int w,
                      int h) {
  // Clip every operand against its bitmap by shrinking the shared rectangle.
  auto clip = [&](const Bitmap& b, int x, int y) {
    // A negative start moves every operand's start by the same amount and shrinks the width, so
    // the operands stay aligned. For example, ox = -3 adds 3 to all four x values and takes 3 from
    // w.
    if (x < 0) {
      ox -= x, bx -= x, sx -= x, mx -= x, w += x;
    }
    if (y < 0) {
      oy -= y, by -= y, sy -= y, my -= y, h += y;
    }
    (void)b;
  };
  clip(out, ox, oy);
  clip(back, bx, by);
  clip(src, sx, sy);
  clip(mask, mx, my);
  // The right and bottom edges are clipped to the operand with the least room left.
  w = std::min({w, out.Width - ox, back.Width - bx, src.Width - sx, mask.Width - mx});
  h = std::min({h, out.Height - oy, back.Height - by, src.Height - sy, mask.Height - my});
  if (w <= 0 || h <= 0) return;
  // Each row is blended on its own, because the four bitmaps have different widths; the row length
  // is passed as w x 3.
  for (int r = 0; r < h; ++r)
    MaskedBlendRow(back.At(bx, by + r), src.At(sx, sy + r), mask.At(mx, my + r), out.At(ox, oy + r),
                   size_t(w) * 3);
}

// The image always goes onto ScreenSurface; it goes onto the platform window as well only when
// window is set.
void DrawOnBoth(GameState& state, const Bitmap& image, int x, int y, bool window) {
  CopyRect(state.Layers.ScreenSurface, x, y, image, 0, 0, image.Width, image.Height);
  if (window) CopyRect(ThePlatform().WindowSurface(), x, y, image, 0, 0, image.Width, image.Height);
}

// Draws a story glyph into a small image (the name plate), clipped.
void BlendGlyphInto(GameState& state, Bitmap& image, std::string_view ch, int x, int y) {
  // The cell is reused and resized only when its size differs. The area of the image is copied in
  // before the glyph is blended, so the glyph lands over the plate's own pixels; parts of the cell
  // outside the image stay black from the fill.
  Bitmap& cell = state.Text.GlyphCell;
  if (cell.Width != kGlyphCellWidth || cell.Height != kGlyphCellHeight)
    cell.Resize(kGlyphCellWidth, kGlyphCellHeight);
  cell.Fill(0);
  CopyRect(cell, 0, 0, image, x, y, kGlyphCellWidth, kGlyphCellHeight);
  BlendGlyph(state, RenderGlyph(state, ch), cell, 0, 0);
  CopyRect(image, x, y, cell, 0, 0, kGlyphCellWidth, kGlyphCellHeight);
}

void Present() {
  ThePlatform().Present();
}

void FillRect(Bitmap& b, int x, int y, int w, int h, uint32_t colour) {
  // Negative sizes give an empty fill, so nothing is drawn.
  Bitmap fill(std::max(w, 0), std::max(h, 0));
  fill.Fill(colour);
  CopyRect(b, x, y, fill, 0, 0, fill.Width, fill.Height);
}

}  // namespace

void LoadInterfacePictures(GameState& state) {
  struct Entry {
    const char* name;
    Bitmap* target;
  };
  const Entry entries[] = {
      {"sys_nameplt", &state.Text.NamePlateSheet},
      {"parts", &state.Layers.PartsSheet},
      {"s_win", &state.Text.ChoiceWindowSheet},
      {"sys_atcr", &state.Text.AutoIndicatorSheet},
      {"BACKLOG", &state.Text.BacklogSheet},
  };
  // A missing sheet is only traced and its bitmap is left as it was. The frame cache is dropped
  // because the frame is built from these sheets.
  for (const Entry& e : entries) {
    if (!LoadPicture(state, e.name, *e.target))
      TraceEvent(state.Services.Trace, "interface", {{"missing", e.name}});
  }
  state.Text.FrameCacheValid = false;
}

void ApplyTextFont(GameState& state) {
  ApplyFontSettings(state);
  // The font height depends on the layout: 28 points in the novel layout, otherwise 30 for the
  // large font and 18 for normal text.
  state.Text.CanvasFontHeight = state.Text.NovelLayout ? PointHeight(28)
                                : state.Text.LargeFont ? PointHeight(30)
                                                       : PointHeight(18);
}

void ClearPage(GameState& state) {
  TextState& text = state.Text;
  for (auto& line : text.PageText) line.fill(0);
  for (auto& line : text.PageColours) line.fill(0);
  text.PageEmpty = true;
  // Each branch puts an empty window on screen. The novel layout redraws the screen, a hidden
  // window is shown (which rebuilds the screen), and a visible window gets its frame redrawn over
  // the old text.
  if (text.NovelLayout) {
    // The screen without text: the (dimmed) background and its overlays.
    RefreshScreen(state);
  } else if (!text.WindowVisible) {
    ShowWindow(state);
  } else {
    // In the fast skip (SkipState 3) the frame is not redrawn; only the indicator is drawn and the
    // window presented.
    if (state.SkipState < 3) {
      // The window may have been made visible without a screen update (tw_set), or the
      // background changed since the frame was built: build it over the current one first.
      if (!text.FrameCacheValid) {
        ComposeWindowFrame(state);
        DrawOnBoth(state, text.NamePlateImage, kPlateX, kPlateY, true);
      }
      DrawOnBoth(state, text.WindowFrameImage, kFrameX, kFrameY, true);
    }
    DrawAutoIndicator(state, 2);
    Present();
  }
  // An empty name is redrawn as a bare plate, except in the fast skip.
  if (!text.NamePlateText.empty()) {
    text.NamePlateText.clear();
    if (state.SkipState < 3) DrawNamePlate(state, 2);
  }
  // The next page starts at the top left in the default colour and size. ApplyTextFont runs after
  // LargeFont is cleared so that it picks the normal height.
  text.TextCursor = {};
  text.LargeFont = false;
  text.TextColour = 0;
  text.PageCharCount = 0;
  ApplyTextFont(state);
}

void PutChar(GameState& state, std::string_view ch) {
  if (ch.empty()) return;
  TextState& text = state.Text;
  // In the window layout, text while the window is hidden starts a new page, which shows the
  // window.
  if (!text.WindowVisible && !text.NovelLayout) ClearPage(state);
  const Layout& layout = CurrentLayout(state);
  auto& cursor = text.TextCursor;
  // Width is 1 for a single-byte character and 2 for a two-byte one; any bytes past the second are
  // ignored.
  const int width = int(std::min<size_t>(ch.size(), 2));

  // A character past the wrap column starts a new line, unless it is a closing mark no further
  // than the hard column. In the window layout a closing mark at column 42 stays on the line,
  // while one at column 44 wraps.
  if (cursor.Column > layout.wrapColumn &&
      (!IsClosingMark(ch) || cursor.Column > layout.hardColumn)) {
    cursor.Column = 0;
    ++cursor.Line;
    CloseBacklogLine(state);
  }
  // The window layout indents every line by two cells, except a line that starts with the opening
  // quote.
  if (!text.NovelLayout && cursor.Column == 0 && ch != kOpeningQuote) cursor.Column = 2;

  // Pages longer than the page store (a script without waits) are drawn but not kept.
  if (cursor.Line >= 0 && cursor.Line < kPageLines && cursor.Column >= 0 &&
      cursor.Column + width <= kPageColumns) {
    auto& line = text.PageText[size_t(cursor.Line)];
    std::memcpy(&line[size_t(cursor.Column)], ch.data(), size_t(width));
    text.PageColours[size_t(cursor.Line)][size_t(cursor.Column)] = uint8_t(text.TextColour);
  }

  const int x = layout.cellX0 + layout.cellPitch * cursor.Column;
  // Lines are 32 pixels apart in both layouts.
  const int y = layout.cellY0 + 32 * cursor.Line;
  int advance = width;
  // A large character takes three cells, although only one or two bytes are stored. For normal
  // characters the canvas height is set to 17 points each time.
  if (text.LargeFont) {
    advance = 3;
  } else {
    text.CanvasFontHeight = PointHeight(17);
  }
  const std::string_view glyph = ch.substr(0, size_t(width));
  // Smooth glyphs are always used in the novel layout. In the window layout they are used when
  // FONTAA is on and SkipState is not 2; otherwise the plain drawing with a palette colour is
  // used.
  if (text.NovelLayout || (state.Settings.FONTAA != 0 && state.SkipState != 2)) {
    SetTextColour(state, text.TextColour);
    DrawStoryGlyph(state, glyph, x, y);
  } else {
    DrawPlainCharacter(state, glyph, x, y, text.CanvasFontHeight,
                       TextPaletteColour(text.TextColour), true);
  }
  text.PageEmpty = false;
  ++text.PageCharCount;
  cursor.Column += advance;
}

void ShowWindow(GameState& state) {
  if (state.Text.WindowVisible) return;
  state.Text.WindowVisible = true;
  // In the novel layout only the flag changes; in the window layout the rebuilt screen's overlay
  // draws the frame.
  if (state.Text.NovelLayout) return;
  // The screen rebuilt with the window over it: the frame is composed by the overlay.
  RefreshScreen(state);
}

void HideWindow(GameState& state) {
  TextState& text = state.Text;
  if (!text.WindowVisible) return;
  LayerState& layers = state.Layers;
  Platform& platform = ThePlatform();
  // The fade runs only when nothing is being skipped. The weight grows by 8 for each frame
  // WaitFrame reports, and the fade stops at 256, on a skip request or on termination. Clearing
  // SkipRequest afterwards drops the click that cut the fade short.
  if (state.SkipState == 0) {
    const bool wasBusy = state.EffectBusy;
    state.EffectBusy = true;
    state.TransitionRunning = true;
    state.SkipRequest = 0;
    StartFrameClock(state);
    int weight = 0;
    for (;;) {
      weight += 8 * WaitFrame(state, 10);
      if (weight >= 256 || state.SkipRequest != 0 || platform.TerminateRequested()) break;
      CrossFade(layers.ComposeSurface, layers.ScreenSurface, weight, layers.WorkSurface);
      ShowOnWindow(layers.WorkSurface);
    }
    state.TransitionRunning = false;
    state.SkipRequest = 0;
    state.EffectBusy = wasBusy;
  }
  // However the fade ended, the screen becomes the background without the window.
  CopyRect(layers.ScreenSurface, 0, 0, layers.ComposeSurface, 0, 0, kScreenWidth, kScreenHeight);
  ShowOnWindow(layers.ScreenSurface);
  text.WindowVisible = false;
}

void ComposeWindowFrame(GameState& state) {
  TextState& text = state.Text;
  if (text.NovelLayout) return;
  // The name plate image is rebuilt on every call, even when the frame comes from the cache.
  DrawNamePlate(state, 0);
  const Bitmap& back = state.Layers.ComposeSurface;
  // The cached frame already holds the buttons, which DrawButtons mode 2 keeps up to date. The
  // indicator is still drawn, because it depends on AutoLevel.
  if (text.FrameCacheValid) {
    text.WindowFrameImage = text.WindowFrameCache;
    DrawAutoIndicator(state, 1);
    return;
  }
  const Bitmap& parts = state.Layers.PartsSheet;
  text.WindowFrameImage.Resize(kFrameWidth, kFrameHeight);
  CopyRect(text.WindowFrameImage, 0, 0, back, kFrameX, kFrameY, kFrameWidth, kFrameHeight);
  // The parts sheet holds the frame picture in its top 138 rows and the frame's mask in the next
  // 138 rows.
  BlendThroughMask(text.WindowFrameImage, 0, 0, back, kFrameX, kFrameY, parts, 0, 0, parts, 0,
                   kFrameHeight, kFrameWidth, kFrameHeight);
  const Bitmap& atcr = text.AutoIndicatorSheet;
  text.AutoIndicatorBase.Resize(kIndicatorWidth, kIndicatorHeight);
  CopyRect(text.AutoIndicatorBase, 0, 0, back, kIndicatorX, kIndicatorY, kIndicatorWidth,
           kIndicatorHeight);
  BlendThroughMask(text.AutoIndicatorBase, 0, 0, back, kIndicatorX, kIndicatorY, atcr, 0, 0, atcr,
                   0, kIndicatorHeight, kIndicatorWidth, kIndicatorHeight);
  DrawAutoIndicator(state, 1);
  // The button area is saved before any button is lit, so DrawButtons can always start from unlit
  // buttons.
  text.ButtonAreaClean.Resize(kButtonStripWidth, kButtonStripHeight);
  CopyRect(text.ButtonAreaClean, 0, 0, text.WindowFrameImage, kButtonAreaX, kButtonAreaY,
           kButtonStripWidth, kButtonStripHeight);
  DrawButtons(state, 2);
  // The cache stays valid until LoadInterfacePictures or other code clears FrameCacheValid. It
  // does not follow later changes to ComposeSurface on its own.
  text.WindowFrameCache = text.WindowFrameImage;
  text.FrameCacheValid = true;
}

void DrawNamePlate(GameState& state, int mode) {
  TextState& text = state.Text;
  if (text.NovelLayout) return;
  const Bitmap& sheet = text.NamePlateSheet;
  // The sheet's top half is the plate picture and its bottom half is its mask. A sheet that failed
  // to load has no size, and nothing is drawn.
  const int w = sheet.Width, h = sheet.Height / 2;
  if (w <= 0 || h <= 0) return;
  const Bitmap& back = state.Layers.ComposeSurface;
  text.NamePlateImage.Resize(w, h);
  CopyRect(text.NamePlateImage, 0, 0, back, kPlateX, kPlateY, w, h);
  BlendThroughMask(text.NamePlateImage, 0, 0, back, kPlateX, kPlateY, sheet, 0, 0, sheet, 0, h, w,
                   h);
  const std::string_view name = text.NamePlateText;
  if (!name.empty()) {
    // The name is centred from x = 93 - 11 x n at a 24-pixel pitch, or from 93 - 10 x n at 22
    // pixels for more than 11 bytes. Four two-byte characters give x = 49, 73, 97, 121. A
    // single-byte character advances half a pitch.
    const int n = int(name.size() / 2);
    const bool longName = name.size() > 11;
    const int pitch = longName ? 22 : 24;
    int x = longName ? 93 - 10 * n : 93 - 11 * n;
    SetTextColour(state, text.TextColour);
    for (size_t pos = 0; pos < name.size();) {
      const size_t len = sjis::CharLength(name, pos);
      BlendGlyphInto(state, text.NamePlateImage, name.substr(pos, len), x, 12);
      x += len == 2 ? pitch : pitch / 2;
      pos += len;
    }
  }
  if (mode >= 1) DrawOnBoth(state, text.NamePlateImage, kPlateX, kPlateY, mode >= 2);
  if (mode >= 2) Present();
}

void DrawAutoIndicator(GameState& state, int mode) {
  TextState& text = state.Text;
  if (text.NovelLayout || !text.WindowVisible) return;
  Bitmap& image = text.AutoIndicatorImage;
  image.Resize(kIndicatorWidth, kIndicatorHeight);
  // At AutoLevel > 0 a marker is blended at x = 15 + 9 x level, so level 3 puts it at x 42. The
  // marker picture is on the sheet to the right of the base, with its mask 24 rows below.
  if (state.AutoLevel > 0) {
    image = text.AutoIndicatorBase;
    const Bitmap& atcr = text.AutoIndicatorSheet;
    const int x = 15 + 9 * state.AutoLevel;
    BlendThroughMask(image, x, 0, image, x, 0, atcr, kIndicatorWidth, 0, atcr, kIndicatorWidth,
                     kIndicatorHeight, kMarkerSize, kMarkerSize);
  } else {
    // At level 0 the indicator area only shows the background.
    CopyRect(image, 0, 0, state.Layers.ComposeSurface, kIndicatorX, kIndicatorY, kIndicatorWidth,
             kIndicatorHeight);
  }
  if (mode >= 1) DrawOnBoth(state, image, kIndicatorX, kIndicatorY, mode >= 2);
  if (mode >= 2) Present();
}

void DrawButtons(GameState& state, int mode) {
  TextState& text = state.Text;
  if (!text.WindowVisible || text.NovelLayout) return;
  Bitmap& strip = text.ButtonStripImage;
  // The resize covers the case where ButtonAreaClean has not been built yet.
  strip = text.ButtonAreaClean;
  if (strip.Width != kButtonStripWidth || strip.Height != kButtonStripHeight)
    strip.Resize(kButtonStripWidth, kButtonStripHeight);
  for (int b = 0; b < 7; ++b) {
    const int s = state.ButtonStates[size_t(b)];
    // Only states 1 (lit) and 2 (hovered) change a button's picture; other states leave it unlit.
    if (s != 1 && s != 2) continue;
    const ButtonPlace& p = kButtons[b];
    CopyRect(strip, p.left - kButtonAreaX, p.top - kButtonAreaY, state.Layers.PartsSheet,
             s == 1 ? p.litX : p.hoverX, s == 1 ? p.litY : p.hoverY, p.right - p.left + 1,
             p.bottom - p.top + 1);
  }
  const int x = kFrameX + kButtonAreaX, y = kFrameY + kButtonAreaY;
  // Mode 2 only updates the frame image and its cache. Mode 0 draws onto ScreenSurface only. Mode
  // 1 draws onto the platform window too and presents, at game-surface 621, 472.
  if (mode == 2) {
    CopyRect(text.WindowFrameImage, kButtonAreaX, kButtonAreaY, strip, 0, 0, strip.Width,
             strip.Height);
    CopyRect(text.WindowFrameCache, kButtonAreaX, kButtonAreaY, strip, 0, 0, strip.Width,
             strip.Height);
    return;
  }
  DrawOnBoth(state, strip, x, y, mode == 1);
  if (mode == 1) Present();
}

void SetSpeaker(GameState& state, std::string_view name) {
  TextState& text = state.Text;
  // A hidden window opens on a new page (which shows it); the novel layout has no plate.
  if (!text.WindowVisible && !text.NovelLayout) ClearPage(state);
  // The player mark shows name slot 0, up to its first NUL or the slot's full size.
  if (name == kPlayerNameMark) {
    const auto& slot = state.NameSlots[0];
    text.NamePlateText.assign(slot.data(), strnlen(slot.data(), slot.size()));
  } else {
    text.NamePlateText = std::string(name);
  }
  // During the fast skip the plate is not drawn.
  if (state.SkipState != 3) DrawNamePlate(state, 2);
}

void EnterWait(GameState& state, int kind) {
  TextState& text = state.Text;
  // These are the same wait kinds that ReleaseWait turns into a new page, so the page's backlog
  // line is closed here.
  if (kind == 1 || kind == 4 || kind == 5) CloseBacklogLine(state);
  state.ClickWait = kind;
  PrepareWaitCursor(state);
  // The divisor is 14 - level with level clamped to 0..10, so it is never below 4. For 120
  // characters at level 2: 120 / 12 + 6 + 3 = 19.
  state.AutoDelay =
      text.PageCharCount / (14 - std::clamp(state.AutoLevel, 0, 10)) + 3 * state.AutoLevel + 3;
  state.Script.PageFastForward = false;
}

void PrepareWaitCursor(GameState& state) {
  TextState& text = state.Text;
  // The cursor frames over what the screen now shows at the cursor's place.
  const Bitmap& parts = state.Layers.PartsSheet;
  // The frames are built over what ScreenSurface shows now, so this must follow the drawing of the
  // page it waits on.
  for (int k = 0; k < kCursorFrames; ++k) {
    Bitmap& frame = text.WaitCursorFrames[size_t(k)];
    frame.Resize(kCursorSize, kCursorSize);
    CopyRect(frame, 0, 0, state.Layers.ScreenSurface, kCursorX, kCursorY, kCursorSize, kCursorSize);
    const int sx = kCursorSheetX + kCursorSize * k;
    BlendThroughMask(frame, 0, 0, frame, 0, 0, parts, sx, kCursorSheetY, parts, sx,
                     kCursorSheetY + kCursorSize, kCursorSize, kCursorSize);
  }
}

void ReleaseWait(GameState& state) {
  TextState& text = state.Text;
  // Take the wait cursor off the window.
  CopyRect(ThePlatform().WindowSurface(), kCursorX, kCursorY, state.Layers.ScreenSurface, kCursorX,
           kCursorY, kCursorSize, kCursorSize);
  switch (state.ClickWait) {
    case 1:
    case 4:
    case 5:
      // Page-ending waits start a new page only while the page is on screen.
      if (text.WindowVisible || text.NovelLayout) ClearPage(state);
      break;
    case 3:
      CloseWindowChoice(state);
      break;
    default:
      break;
  }
  state.ClickWait = 0;
}

void ShowTitleCard(GameState& state, std::string_view first, std::string_view second) {
  Platform& platform = ThePlatform();
  const bool wasBusy = state.EffectBusy;
  state.EffectBusy = true;
  Bitmap& window = platform.WindowSurface();
  // The text height follows the byte length: up to 15 bytes gives 72 pixels, 16 to 23 gives 48,
  // and more gives 32.
  auto heightFor = [](std::string_view t) { return t.size() <= 15 ? 72 : t.size() > 23 ? 32 : 48; };
  auto fadeIn = [&](std::string_view t, int areaWidth, int y) {
    if (t.empty()) return;
    const TextStyle style{kFaceMincho, true, heightFor(t), true};
    const int width = MeasureText(state, t, style);
    // The first line is centred in a 640-pixel width at y 120, and the second in 800 pixels at y
    // 260.
    const int x = (areaWidth - width) / 2;
    auto draw = [&](uint32_t colour) {
      FillRect(window, x, y, width, style.Height, 0x000000);
      DrawText(state, window, x, y, t, style, colour);
      platform.Present();
    };
    StartFrameClock(state);
    for (int g = 0; g < 256 && !platform.TerminateRequested();) {
      // The grey level g is copied into all three channels. It rises by 4 per frame reported by
      // WaitFrame, then the text ends in white. The text's rectangle is cleared to black before
      // each step.
      draw(uint32_t(g) * 0x010101u);
      g += 4 * WaitFrame(state, 20);
    }
    draw(0xFFFFFF);
  };
  WaitUntil(platform.Ticks() + 300);
  fadeIn(first, 640, 120);
  fadeIn(second, 800, 260);
  const uint32_t end = platform.Ticks() + 1500;
  // The signed difference keeps the 1500-tick hold correct even if the tick counter wraps.
  while (int32_t(end - platform.Ticks()) > 0 && !platform.TerminateRequested())
    platform.WaitMessages(uint32_t(int32_t(end - platform.Ticks())));
  state.EffectBusy = wasBusy;
  // Marking the window hidden makes the next text rebuild the screen with the window through
  // ClearPage.
  state.Text.WindowVisible = false;
}

bool IsMarkedRead(const GameState& state, int n) {
  if (n < 0 || n > 80000) return false;
  // Mark n is bit n & 7 of byte n >> 3: n = 19 is bit 3 of byte 2. Numbers 0 to 80000 inclusive
  // are valid.
  return (state.Text.ReadMarks[size_t(n >> 3)] >> (n & 7)) & 1;
}

void MarkRead(GameState& state, int n) {
  if (n < 0 || n > 80000 || IsMarkedRead(state, n)) return;
  // While the Seen setting is 0, nothing is marked read.
  if (state.Settings.Seen == 0) return;
  state.Text.ReadMarks[size_t(n >> 3)] |= uint8_t(1 << (n & 7));
  // Ending the fast skip that only recorded pictures also builds the screen from them.
  if (state.SkipState != 0) EndSkip(state);
  // A line seen for the first time stops skipping and shows the skip button as plain again.
  state.ButtonStates[0] = 0;
  if (state.Text.WindowVisible) DrawButtons(state, 1);
}

void AnimateWaitCursor(GameState& state) {
  // The frame changes every two timer ticks and cycles through frames 0 to 6. A frame not yet
  // built by PrepareWaitCursor draws nothing.
  const Bitmap& frame = state.Text.WaitCursorFrames[size_t((state.TimerTicks / 2) % 7)];
  if (frame.Empty()) return;
  CopyRect(ThePlatform().WindowSurface(), kCursorX, kCursorY, frame, 0, 0, frame.Width,
           frame.Height);
  Present();
}

namespace {

// Over a new screen: the window frame at 7,455, the name plate at 14,410, the buttons and the
// page's text (in the fast skip only the text).
void DrawMessageWindowOverlay(GameState& state) {
  if (!state.Text.WindowVisible || state.Text.NovelLayout) return;
  TextState& text = state.Text;
  Bitmap& screen = state.Layers.ScreenSurface;
  // ComposeWindowFrame rebuilds the plate from the new background, and the frame too when the
  // cache is not valid. The page text is redrawn last so that it lies over the frame.
  if (state.SkipState != 3) {
    ComposeWindowFrame(state);
    CopyRect(screen, kFrameX, kFrameY, text.WindowFrameImage, 0, 0, kFrameWidth, kFrameHeight);
    CopyRect(screen, kPlateX, kPlateY, text.NamePlateImage, 0, 0, text.NamePlateImage.Width,
             text.NamePlateImage.Height);
    DrawButtons(state, 0);
  }
  RedrawPageText(state);
}

}  // namespace

void RegisterMessageWindow(ScreenOverlayList& overlays) {
  // After a transition the canvas font height is reset through ApplyTextFont.
  AddScreenOverlay(overlays, {.Name = "message window",
                              .Draw = DrawMessageWindowOverlay,
                              .TransitionEnded = ApplyTextFont});
}

}  // namespace hotaru
