// The demo game's save and load screen: its background "sl_bg1" and its parts sheet "sv_parts",
// each with every rectangle the game reads from it.
#pragma once

#include "common/bitmap.h"

namespace hotaru::demo {

// "sl_bg1" (800x600): the two slot grids (empty cells at the slot positions), the delete and
// back buttons at 352,232 and 352,368, a light caption strip at the bottom for the hovered
// slot's three lines.
Bitmap SaveScreenBackground();
// "sv_parts" (320x488): the 104x104 button faces in columns normal (x 0), hover (104) and
// pressed (208), rows load (y 0), save (104), delete (208), back (312); the slot icon 70x70 at
// 0,416; the titles 120x60 "LOAD" at 70,416 and "SAVE" at 191,416.
Bitmap SaveScreenParts();

}  // namespace hotaru::demo
