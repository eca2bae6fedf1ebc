/*
 * Right-aligns a Shift-JIS string by measuring it in the story text's face and drawing it at
 * rightX minus that width. Without a glyph cache nothing is drawn and 0 is returned.
 */
#include "text/text_draw.h"

#include "graphics/glyphs.h"
#include "shell/game_state.h"

namespace hotaru {

int DrawTextRightAligned(Bitmap& target, GameState& state, std::string_view sjis, int rightX, int y,
                         int height, uint32_t colour) {
  if (!state.Services.Glyphs) return 0;
  const TextStyle style{state.Services.Glyphs->TextFaceName(),
                        state.Services.Glyphs->TextFaceBold(), height, true};
  const int width = MeasureText(state, sjis, style);
  DrawText(state, target, rightX - width, y, sjis, style, colour);
  return width;
}

}  // namespace hotaru
