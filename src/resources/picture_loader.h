// Loading a picture by name from the game's picture archives.
#pragma once

#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// Looks the name up in mg_gjp.mbl (JPEG), then mg_gra2.mbl, then mg_gra.mbl (compressed
// pictures), decodes the first entry found into `target` and returns true. Returns false and
// leaves `target` unchanged when no picture archive holds the name, or when the entry cannot be
// read or decoded; the latter is traced as "corrupt picture NAME" (channel 3).
bool LoadPicture(GameState& state, std::string_view name, Bitmap& target);

}  // namespace hotaru
