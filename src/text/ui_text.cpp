#include "text/ui_text.h"

#include "graphics/glyph_cache.h"
#include "graphics/glyphs.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

TextStyle StyleOf(const UiTextStyle& style) {
  TextStyle t;
  t.Face = kFaceGothic;
  t.Bold = style.Bold;
  t.Height = PointHeight(style.Points);
  t.Smooth = true;
  return t;
}

}  // namespace

int MeasureUiText(GameState& state, std::string_view sjis, const UiTextStyle& style) {
  // Without fonts (no glyph cache) the width follows the cell rule: a byte is half the em wide.
  if (!state.Services.Glyphs) return int(sjis.size()) * (-PointHeight(style.Points)) / 2;
  return MeasureText(state, sjis, StyleOf(style));
}

int DrawUiText(GameState& state, Bitmap& target, int x, int y, std::string_view sjis,
               const UiTextStyle& style, uint32_t colour) {
  if (!state.Services.Glyphs) return MeasureUiText(state, sjis, style);
  const TextStyle t = StyleOf(style);
  if (style.Shadow) DrawText(state, target, x + 2, y + 2, sjis, t, 0x000000);
  return DrawText(state, target, x, y, sjis, t, colour);
}

}  // namespace hotaru
