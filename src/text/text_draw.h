// Short texts drawn straight onto a picture in the story text's face: numbers and captions that
// are not part of the page.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// Draws Shift-JIS text in the story text's face with its right edge at rightX and its top at y,
// `height` pixels high (cell height), in colour 0x00BBGGRR over what the target holds. Returns
// the width drawn.
int DrawTextRightAligned(Bitmap& target, GameState& state, std::string_view sjis, int rightX, int y,
                         int height, uint32_t colour);

}  // namespace hotaru
