// The staff roll's pictures: the panel presented over the background with the text's shadow,
// and one step of each of the five appearance effects. Pure drawing on bitmaps.
#pragma once

#include <array>
#include <cstdint>

#include "common/bitmap.h"
#include "modes/staff_roll/roll_state.h"

namespace hotaru {

using RollCodes = std::array<uint16_t, kRollSlots>;

// panel = the 296x200 area of `background` at (x, y) (black where the background ends), then for
// every byte t of the 288x192 text area of `panelText`: t / 2 subtracted (stopping at 0) from the
// panel byte 4 rows lower and 4 pixels to the right (the shadow), and t added (stopping at 255)
// at its own place (the text). The shadow of a row is laid before the text that covers it.
void ComposeRollPanel(const Bitmap& background, int x, int y, const Bitmap& panelText,
                      Bitmap& panel);

// Stretches the sw x sh rectangle of `src` at (sx, sy) onto the rectangle of `dst` from (x1, y1)
// to (x2, y2), taking the nearest source pixel; x2 < x1 or y2 < y1 mirrors that way. Clipped to
// `dst`.
void StretchNearest(const Bitmap& src, int sx, int sy, int sw, int sh, Bitmap& dst, int x1, int y1,
                    int x2, int y2);

// Layout 1: the characters of the strip at the eleven sizes 24, 22, ..., 4, column c (x from
// 25c) holding size 24 - 2c centred in each 24-pixel cell.
Bitmap BuildZoomStrip(const Bitmap& textStrip, const RollCodes& codes);
// Layout 1, step k: every slot i with a character and 1 <= k - i <= 10 gets size column
// 10 - (k - i) in its cell. True when a cell was drawn.
bool DrawZoomStep(const Bitmap& zoomStrip, const RollCodes& codes, int k, Bitmap& panelText);
// Layout 5, step k: every slot i with a character and v = k - i in 1..12 gets its cell cleared
// and the character's bottom-right 2v x 2v pixels in the cell's top-left corner.
bool DrawCornerWipeStep(const Bitmap& textStrip, const RollCodes& codes, int k, Bitmap& panelText);
// Layout 2: the panel text cleared, the 288x192 image stretched into (2v, v)-(288 - 2v, 192 - v).
void DrawBlockZoom(const Bitmap& textImage, int v, Bitmap& panelText);
// Layout 3: cleared, then each 24-row band's top v rows drawn at the band's bottom.
void DrawLineRoll(const Bitmap& textImage, int v, Bitmap& panelText);
// Layout 4: filled with grey g, the text image combined into it with a bitwise AND.
void DrawFade(const Bitmap& textImage, int g, Bitmap& panelText);

}  // namespace hotaru
