/*
 * Draws the staff roll's pictures on 3-byte-per-pixel bitmaps: the panel of background, shadow and
 * text, a nearest-pixel stretch, and one frame of each appearance effect. The effects draw into
 * the panel text, which ComposeRollPanel then lays over the background. Layouts 1 and 5 work cell
 * by cell from the 24-pixel strip; layouts 2 to 4 work on the whole 288x192 image.
 */
#include "modes/staff_roll/roll_panel.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/surface_ops.h"

namespace hotaru {
namespace {

constexpr int kZoomSizes = 11;   // sizes 24 - 2c for c = 0..10
constexpr int kZoomColumn = 25;  // width of a size column in the zoom strip
// Twelve steps of 2 pixels grow the visible corner to the full 24-pixel cell.
constexpr int kWipeSteps = 12;

void ClearRect(Bitmap& b, int x, int y, int w, int h) {
  x = std::max(x, 0), y = std::max(y, 0);
  w = std::min(w, b.Width - x), h = std::min(h, b.Height - y);
  for (int r = 0; r < h; ++r) std::memset(b.At(x, y + r), 0, size_t(std::max(w, 0)) * 3);
}

int CellX(int slot) {
  return kRollCell * (slot % kRollColumns);
}
int CellY(int slot) {
  return kRollCell * (slot / kRollColumns);
}

}  // namespace

void ComposeRollPanel(const Bitmap& background, int x, int y, const Bitmap& panelText,
                      Bitmap& panel) {
  // A panel already of the right size is blackened instead, so any area the background does not
  // reach stays black.
  if (panel.Width != kRollPanelWidth || panel.Height != kRollPanelHeight)
    panel.Resize(kRollPanelWidth, kRollPanelHeight);
  else
    panel.Fill(0);
  CopyRect(panel, 0, 0, background, x, y, kRollPanelWidth, kRollPanelHeight);
  const int rows = std::min(kRollTextHeight, panelText.Height);
  const size_t bytes = size_t(std::min(kRollTextWidth, panelText.Width)) * 3;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* t = panelText.Row(r);
    uint8_t* shadow = panel.At(kRollShadowOffset, r + kRollShadowOffset);
    for (size_t i = 0; i < bytes; ++i) {
      // A panel byte of 100 under a text byte of 255 gives 100 - 127 for the shadow, which is kept
      // at 0.
      const int v = shadow[i] - (t[i] >> 1);
      shadow[i] = uint8_t(v < 0 ? 0 : v);
    }
  }
  // All shadows are laid before any text, so the shadow falling 4 rows lower never darkens text
  // already added there.
  for (int r = 0; r < rows; ++r) {
    const uint8_t* t = panelText.Row(r);
    uint8_t* p = panel.Row(r);
    for (size_t i = 0; i < bytes; ++i) {
      const int v = p[i] + t[i];
      p[i] = uint8_t(v > 255 ? 255 : v);
    }
  }
}

void StretchNearest(const Bitmap& src, int sx, int sy, int sw, int sh, Bitmap& dst, int x1, int y1,
                    int x2, int y2) {
  const int w = std::abs(x2 - x1), h = std::abs(y2 - y1);
  if (w == 0 || h == 0 || sw <= 0 || sh <= 0) return;
  const int left = std::min(x1, x2), top = std::min(y1, y2);
  const bool mirrorX = x2 < x1, mirrorY = y2 < y1;
  for (int j = 0; j < h; ++j) {
    const int dy = top + j;
    if (dy < 0 || dy >= dst.Height) continue;
    // The source row is taken by proportion: with sh = 24 and h = 12, row j = 5 reads source row
    // 10.
    int v = j * sh / h;
    if (mirrorY) v = sh - 1 - v;
    const int srcY = sy + v;
    if (srcY < 0 || srcY >= src.Height) continue;
    for (int i = 0; i < w; ++i) {
      const int dx = left + i;
      if (dx < 0 || dx >= dst.Width) continue;
      int u = i * sw / w;
      if (mirrorX) u = sw - 1 - u;
      const int srcX = sx + u;
      if (srcX < 0 || srcX >= src.Width) continue;
      std::memcpy(dst.At(dx, dy), src.At(srcX, srcY), 3);
    }
  }
}

Bitmap BuildZoomStrip(const Bitmap& textStrip, const RollCodes& codes) {
  Bitmap strip(kZoomColumn * kZoomSizes, kRollCell * kRollSlots);
  for (int slot = 0; slot < kRollSlots; ++slot) {
    if (codes[size_t(slot)] == 0) continue;
    for (int c = 0; c < kZoomSizes; ++c) {
      const int size = kRollCell - 2 * c;
      // Column c starts at 25c, and the shrunken character is offset c both ways, leaving c pixels
      // on each side of a 24-pixel cell; for c = 3 the 18-pixel character spans x 78 to 95.
      const int x = kZoomColumn * c + c, y = kRollCell * slot + c;
      StretchNearest(textStrip, 0, kRollCell * slot, kRollCell, kRollCell, strip, x, y, x + size,
                     y + size);
    }
  }
  return strip;
}

bool DrawZoomStep(const Bitmap& zoomStrip, const RollCodes& codes, int k, Bitmap& panelText) {
  bool drew = false;
  for (int slot = 0; slot < kRollSlots; ++slot) {
    const int v = k - slot;
    // Each slot lags the one before by a step, so the characters change size in a wave; v = 1
    // shows size column 9 (6 pixels) and v = 10 shows column 0 (the full 24).
    if (v < 1 || v > kZoomSizes - 1 || codes[size_t(slot)] == 0) continue;
    // The whole 24-pixel column is copied, blank margin included, so the size shown before is
    // fully overwritten.
    CopyRect(panelText, CellX(slot), CellY(slot), zoomStrip, kZoomColumn * (kZoomSizes - 1 - v),
             kRollCell * slot, kRollCell, kRollCell);
    drew = true;
  }
  return drew;
}

bool DrawCornerWipeStep(const Bitmap& textStrip, const RollCodes& codes, int k, Bitmap& panelText) {
  bool drew = false;
  for (int slot = 0; slot < kRollSlots; ++slot) {
    const int v = k - slot;
    if (v < 1 || v > kWipeSteps || codes[size_t(slot)] == 0) continue;
    const int size = 2 * v;
    ClearRect(panelText, CellX(slot), CellY(slot), kRollCell, kRollCell);
    // For v = 3, the 6x6 block at (18, 24s + 18) of the strip lands in the cell's top-left corner.
    CopyRect(panelText, CellX(slot), CellY(slot), textStrip, kRollCell - size,
             kRollCell * slot + kRollCell - size, size, size);
    drew = true;
  }
  return drew;
}

void DrawBlockZoom(const Bitmap& textImage, int v, Bitmap& panelText) {
  panelText.Fill(0);
  // At v = 0 the image is drawn full size; at v = 72 the width is 0 and nothing is drawn; above
  // 72, x1 passes x2 and the image is mirrored sideways.
  StretchNearest(textImage, 0, 0, kRollTextWidth, kRollTextHeight, panelText, 2 * v, v,
                 kRollTextWidth - 2 * v, kRollTextHeight - v);
}

void DrawLineRoll(const Bitmap& textImage, int v, Bitmap& panelText) {
  panelText.Fill(0);
  if (v <= 0) return;
  // With v = 6, the band at y = 24 has its rows 24 to 29 drawn at rows 42 to 47; v = 24 puts every
  // band in its own place.
  for (int y = 0; y < kRollTextHeight; y += kRollCell)
    CopyRect(panelText, 0, y + kRollCell - v, textImage, 0, y, kRollTextWidth, v);
}

void DrawFade(const Bitmap& textImage, int g, Bitmap& panelText) {
  // Multiplying g by 0x010101 puts g in each of the three low bytes.
  panelText.Fill(uint32_t(g) * 0x010101u);
  const int rows = std::min(kRollTextHeight, textImage.Height);
  const size_t bytes = size_t(std::min(kRollTextWidth, textImage.Width)) * 3;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* t = textImage.Row(r);
    uint8_t* p = panelText.Row(r);
    // A white text byte of 255 ANDed with g gives g, and a black one gives 0, so the text shows at
    // grey g.
    for (size_t i = 0; i < bytes; ++i) p[i] &= t[i];
  }
}

}  // namespace hotaru
