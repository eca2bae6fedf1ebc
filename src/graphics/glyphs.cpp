/*
 * Draws story text for the game state. ApplyFontSettings hands the settings' face and bold flag to
 * the GlyphCache, and SetTextColour keeps a repeated B, G, R fill of the current colour.
 * BlendGlyph darkens a cell by the glyph's shadow and then mixes that fill in by the glyph's
 * coverage. DrawStoryGlyph and the smooth branch of RedrawPageText run this blend on a 32x28 copy
 * of ScreenSurface and copy the cell back, while the plain path draws the monochrome glyph twice
 * instead.
 */
#include "graphics/glyphs.h"

#include <algorithm>
#include <cstring>

#include "common/sjis.h"
#include "graphics/kernels.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace hotaru {

namespace {

// Page geometry of the redraw: 3 lines of 44 cells in the window layout.
constexpr int kRedrawLines = 3;
constexpr int kRedrawColumns = 44;

// Black source for the shadow blend: 32 pixels of three bytes, exactly one shadow row, so the
// blend reads no further than this array.
constexpr std::array<uint8_t, kGlyphCellWidth * 3> kBlackRow{};

}  // namespace

void ApplyFontSettings(GameState& state) {
  if (!state.Services.Glyphs) return;
  state.Services.Glyphs->SetTextFace(state.Settings.FontName, state.Settings.FONTBOLD != 0);
}

void SetTextColour(GameState& state, int colourNumber) {
  const uint32_t colour = TextPaletteColour(colourNumber);
  // An unchanged colour returns before the fill is touched, so calling this for every character
  // costs one comparison.
  if (colour == state.Text.CurrentTextColour) return;
  state.Text.CurrentTextColour = colour;
  auto& fill = state.Text.TextColourFill;
  // The fill is written B, G, R from 0x00BBGGRR, so red (number 2, 0x0000FF) becomes 0, 0, 255 in
  // each triple; the i + 2 bound writes only whole triples.
  for (size_t i = 0; i + 2 < fill.size(); i += 3) {
    fill[i] = uint8_t(colour >> 16);
    fill[i + 1] = uint8_t(colour >> 8);
    fill[i + 2] = uint8_t(colour);
  }
}

const StoryGlyph& RenderGlyph(GameState& state, std::string_view sjisChar) {
  static const StoryGlyph blank;
  if (!state.Services.Glyphs) return blank;
  return state.Services.Glyphs->Story(sjisChar);
}

void BlendGlyph(GameState& state, const StoryGlyph& glyph, Bitmap& target, int x, int y) {
  // The whole 32x28 cell must fit; a cell crossing any edge is skipped, not clipped.
  if (x < 0 || y < 0 || x + kGlyphCellWidth > target.Width || y + kGlyphCellHeight > target.Height)
    return;
  // The shadow goes first, over all 32x28, so the coloured glyph lands on top of it; with black as
  // the source each byte becomes d * (255 - m) >> 8.
  for (int r = 0; r < kGlyphCellHeight; ++r) {
    uint8_t* row = target.At(x, y + r);
    MaskedBlendRow(row, kBlackRow.data(), glyph.Shadow.data() + r * StoryGlyph::kShadowStride, row,
                   StoryGlyph::kShadowStride);
  }
  // The fill must hold at least one 24-pixel row (72 bytes); each glyph row mixes it in by its
  // coverage bytes.
  const uint8_t* fill = state.Text.TextColourFill.data();
  for (int r = 0; r < kGlyphSize; ++r) {
    uint8_t* row = target.At(x, y + r);
    MaskedBlendRow(row, fill, glyph.Coverage.data() + r * StoryGlyph::kCoverageStride, row,
                   StoryGlyph::kCoverageStride);
  }
}

void DrawStoryGlyph(GameState& state, std::string_view sjisChar, int x, int y) {
  Bitmap& cell = state.Text.GlyphCell;
  Bitmap& screen = state.Layers.ScreenSurface;
  if (cell.Width != kGlyphCellWidth || cell.Height != kGlyphCellHeight)
    cell.Resize(kGlyphCellWidth, kGlyphCellHeight);
  // The cell starts as the screen pixels under it, so the glyph is blended over what is already
  // shown; it is then copied to the window and back into ScreenSurface so both agree.
  CopyRect(cell, 0, 0, screen, x, y, kGlyphCellWidth, kGlyphCellHeight);
  BlendGlyph(state, RenderGlyph(state, sjisChar), cell, 0, 0);
  CopyRect(ThePlatform().WindowSurface(), x, y, cell, 0, 0, kGlyphCellWidth, kGlyphCellHeight);
  CopyRect(screen, x, y, cell, 0, 0, kGlyphCellWidth, kGlyphCellHeight);
}

void DrawPlainCharacter(GameState& state, std::string_view sjisChar, int x, int y, int height,
                        uint32_t colour, bool toWindow) {
  if (!state.Services.Glyphs) return;
  const RasterGlyph& glyph = state.Services.Glyphs->Plain(sjisChar, height);
  // The black copy, two pixels down and right, goes first so the coloured copy drawn next covers
  // it except along that offset.
  DrawRasterGlyph(state.Layers.ScreenSurface, x + 2, y + 2, glyph, 0x000000);
  DrawRasterGlyph(state.Layers.ScreenSurface, x, y, glyph, colour);
  if (toWindow) {
    Bitmap& window = ThePlatform().WindowSurface();
    DrawRasterGlyph(window, x + 2, y + 2, glyph, 0x000000);
    DrawRasterGlyph(window, x, y, glyph, colour);
  }
}

void RedrawPageText(GameState& state) {
  TextState& text = state.Text;
  if (text.PageEmpty || text.NovelLayout) return;
  const bool smooth = state.Settings.FONTAA != 0;
  Bitmap& screen = state.Layers.ScreenSurface;
  Bitmap& cell = text.GlyphCell;
  if (cell.Width != kGlyphCellWidth || cell.Height != kGlyphCellHeight)
    cell.Resize(kGlyphCellWidth, kGlyphCellHeight);
  // The colour is made current before the first character too: the fill may still hold the
  // colour of the last typed character.
  int previousColour = -1;
  for (int i = 0; i < kRedrawLines; ++i) {
    // Line i sits at y = 32 * i + 477 (477, 509, 541); column j at x = 13 * j + 33, so column 2 is
    // at 59.
    const int y = 32 * i + 22 + 455;
    const auto& line = text.PageText[size_t(i)];
    for (int j = 0; j < kRedrawColumns;) {
      const uint8_t lead = line[size_t(j)];
      // A lead byte of 0x80 or more starts a two-byte pair; a zero byte is an empty cell that
      // draws nothing and advances one column.
      const int width = lead >= 0x80 ? 2 : 1;
      const int x = 13 * j + 26 + 7;
      const int colour = text.PageColours[size_t(i)][size_t(j)];
      if (lead != 0) {
        const std::string_view ch(reinterpret_cast<const char*>(&line[size_t(j)]),
                                  size_t(std::min(width, kPageColumns - j)));
        if (smooth) {
          if (colour != previousColour) SetTextColour(state, colour);
          CopyRect(cell, 0, 0, screen, x, y, kGlyphCellWidth, kGlyphCellHeight);
          BlendGlyph(state, RenderGlyph(state, ch), cell, 0, 0);
          CopyRect(screen, x, y, cell, 0, 0, kGlyphCellWidth, kGlyphCellHeight);
        } else {
          // The plain path calls this for every drawn character, cheap when the colour is
          // unchanged, and passes the palette colour itself to the rasteriser.
          SetTextColour(state, colour);
          DrawPlainCharacter(state, ch, x, y, kPlainTextHeight, TextPaletteColour(colour), false);
        }
        previousColour = colour;
      }
      j += width;
    }
  }
}

int DrawText(GameState& state, Bitmap& target, int x, int y, std::string_view sjis,
             const TextStyle& style, uint32_t colour) {
  if (!state.Services.Glyphs) return 0;
  return state.Services.Glyphs->DrawString(target, x, y, sjis, style, colour);
}

int MeasureText(GameState& state, std::string_view sjis, const TextStyle& style) {
  if (!state.Services.Glyphs) return 0;
  return state.Services.Glyphs->MeasureString(sjis, style);
}

}  // namespace hotaru
