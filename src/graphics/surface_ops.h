// Rectangle copies between bitmaps and drawing on the window, clipped to both bitmaps.
#pragma once

#include "common/bitmap.h"

namespace hotaru {

// Copies the w x h rectangle of `src` at (sx, sy) to `dst` at (dx, dy); the parts outside
// either bitmap are left out.
void CopyRect(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h);
// The same rectangle from `src` to the same place of `dst`.
inline void CopySame(Bitmap& dst, const Bitmap& src, int x, int y, int w, int h) {
  CopyRect(dst, x, y, src, x, y, w, h);
}
// Copies the rectangle leaving out pixels of the colour key (0x00BBGGRR).
void CopyRectKeyed(Bitmap& dst, int dx, int dy, const Bitmap& src, int sx, int sy, int w, int h,
                   uint32_t key);

// Draws a whole bitmap on the window at (x, y) (the window's picture; shown at the next Present).
void DrawOnWindow(const Bitmap& src, int x = 0, int y = 0);
// Shows the window's picture now.
void PresentWindow();
// Draws a full-screen bitmap on the window and shows it.
void ShowOnWindow(const Bitmap& src);

}  // namespace hotaru
