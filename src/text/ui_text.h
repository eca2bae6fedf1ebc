// Interface text (choices, the yes/no prompt, the backlog, the tool bar and its menu): Shift-JIS
// strings drawn in the game's faces into any bitmap, with the optional black shadow at (+2, +2)
// the game puts under its captions.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

struct UiTextStyle {
  int Points = 18;  // size in points at 96 dpi
  bool Bold = false;
  bool Shadow = false;  // black copy at (+2, +2) first
};

// Draws the text with its pen at the top-left (x, y); returns the advance width in pixels.
int DrawUiText(GameState& state, Bitmap& target, int x, int y, std::string_view sjis,
               const UiTextStyle& style, uint32_t colour);
// The advance width the text would take.
int MeasureUiText(GameState& state, std::string_view sjis, const UiTextStyle& style);

}  // namespace hotaru
