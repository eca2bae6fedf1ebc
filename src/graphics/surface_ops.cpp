/*
 * Copies rectangles between 3-byte-per-pixel bitmaps after Clip trims them to both bitmaps. It
 * also draws on the platform window's surface, where the result becomes visible only at
 * PresentWindow.
 */
#include "graphics/surface_ops.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace hotaru {

namespace {

// Clips the rectangle to both bitmaps; false when nothing is left.
bool Clip(const Bitmap& dst, int& dx, int& dy, const Bitmap& src, int& sx, int& sy, int& w,
          int& h) {
  // A negative source origin shifts the destination by the same amount: sx = -5, dx = 10, w = 20
  // gives sx 0, dx 15, w 15. The source is cut first and then the destination, and each cut moves
  // both origins.
  if (sx < 0) dx -= sx, w += sx, sx = 0;
  if (sy < 0) dy -= sy, h += sy, sy = 0;
  if (dx < 0) sx -= dx, w += dx, dx = 0;
  if (dy < 0) sy -= dy, h += dy, dy = 0;
  w = std::min({w, src.Width - sx, dst.Width - dx});
  h = std::min({h, src.Height - sy, dst.Height - dy});
  return w > 0 && h > 0;
}

}  // namespace

void CopyRect(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h) {
  if (!Clip(dst, dx, dy, src, sx, sy, w, h)) return;
  // memmove keeps overlapping rows of the same bitmap correct.
  for (int y = 0; y < h; ++y) std::memmove(dst.At(dx, dy + y), src.At(sx, sy + y), size_t(w) * 3);
}

void CopyRectKeyed(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h,
                   uint32_t key) {
  if (!Clip(dst, dx, dy, src, sx, sy, w, h)) return;
  // Pixel bytes 0, 1 and 2 are compared with key bits 16-23, 8-15 and 0-7. Where a pixel matches,
  // the destination keeps its old pixel.
  const uint8_t kb = uint8_t(key >> 16), kg = uint8_t(key >> 8), kr = uint8_t(key);
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = src.At(sx, sy + y);
    uint8_t* d = dst.At(dx, dy + y);
    for (int x = 0; x < w; ++x, s += 3, d += 3) {
      if (s[0] == kb && s[1] == kg && s[2] == kr) continue;
      d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
  }
}

void DrawOnWindow(const Bitmap& src, int x, int y) {
  CopyRect(ThePlatform().WindowSurface(), x, y, src, 0, 0, src.Width, src.Height);
}

void PresentWindow() { ThePlatform().Present(); }

void ShowOnWindow(const Bitmap& src) {
  DrawOnWindow(src);
  PresentWindow();
}

}  // namespace hotaru
