// The demo game's interface pictures: the message window sheet "parts", the name plate, the auto
// indicator, the choice lists and the plain panel, each at the rectangles the game reads them
// from. Image and mask pairs: the mask is 255 where the image covers, lower where the game
// behind shows through (soft translucent panels, anti-aliased rounded corners).
#pragma once

#include "common/bitmap.h"

namespace hotaru::demo {

// "parts": window frame 784x138 at the top left, its mask in the 138 rows below; the buttons'
// lit and hover images at their sheet positions; eight wait-cursor frames 24x24 at
// x = 88 + 24k, y = 305 with their masks 24 rows lower.
Bitmap InterfaceParts();
// "sys_nameplt": the plate (top half) over its mask (bottom half).
Bitmap NamePlate();
// "sys_atcr": the indicator bar 152x24 at x 0 with its mask 24 rows lower; the speed marker
// 24x24 at x 152 with its mask below it.
Bitmap AutoIndicator();
// "SW<count>": a choice list of `count` lines; left half image, right half mask.
Bitmap ChoiceList(int count);
// "s_win": a plain panel; left half image, right half mask.
Bitmap PlainPanel();
// "BACKLOG": the backlog's scroll arrows, 32x32 each with the mask 32 pixels to the right: up at
// rows 0..31, down at rows 64..95.
Bitmap BacklogArrows();

}  // namespace hotaru::demo
