// Story glyphs over the game state: the eight text colours, the anti-aliased glyph path (render,
// then blend shadow and glyph into a 32x28 cell), the plain path with its hard shadow, and the
// redraw of the page's text after the screen has been rebuilt. The glyphs come from the
// GlyphCache in state.Services.Glyphs; without one nothing is drawn (the page state still moves).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "common/bitmap.h"
#include "graphics/glyph_cache.h"

namespace hotaru {

struct GameState;

// Text colour numbers 0..7 in 0x00BBGGRR: white, dark green, red, purple, yellow, blue, cyan,
// silver. Only the low three bits of a number count.
inline constexpr std::array<uint32_t, 8> kTextPalette = {0xFFFFFF, 0x008000, 0x0000FF, 0x800080,
                                                         0x00FFFF, 0xFF0000, 0xFFFF00, 0xC0C0C0};
constexpr uint32_t TextPaletteColour(int colourNumber) {
  return kTextPalette[colourNumber & 7];
}

// Plain-path font heights: normal and large story text.
constexpr int kPlainTextHeight = PointHeight(17);
constexpr int kPlainLargeTextHeight = PointHeight(30);

// Applies the "FontName" setting and the bold flag to the story text face (at start-up and after
// the settings dialog).
void ApplyFontSettings(GameState& state);

// Makes a colour number current: the text colour fill is refilled only when the colour changes.
void SetTextColour(GameState& state, int colourNumber);
// The glyph of one character (one byte or a Shift-JIS pair) in the text face: its 24x24
// coverage and 32x28 shadow.
const StoryGlyph& RenderGlyph(GameState& state, std::string_view sjisChar);
// Blends the shadow (black, over 32x28) and then the glyph (current text colour, over 24x24)
// into the target at pixel (x, y). The cell must lie inside the target.
void BlendGlyph(GameState& state, const StoryGlyph& glyph, Bitmap& target, int x, int y);

// One character on the glyph path: the 32x28 cell of ScreenSurface at (x, y) gets the glyph in
// the current text colour and is drawn on the window and on ScreenSurface. Clipped at the
// surface edges.
void DrawStoryGlyph(GameState& state, std::string_view sjisChar, int x, int y);
// One character on the plain path: in black at (x + 2, y + 2), then in the colour at (x, y), on
// ScreenSurface and, with toWindow, on the window.
void DrawPlainCharacter(GameState& state, std::string_view sjisChar, int x, int y, int height,
                        uint32_t colour, bool toWindow);

// Draws the page's text (the first 3 lines, 44 cells each) over ScreenSurface: nothing when the
// page is empty or in the novel layout.
void RedrawPageText(GameState& state);

// Draws a string with the glyph cache (face, size, smoothing in style) on a target; the width in
// pixels, 0 without a cache. For the title card, choices, prompts and lists.
int DrawText(GameState& state, Bitmap& target, int x, int y, std::string_view sjis,
             const TextStyle& style, uint32_t colour);
int MeasureText(GameState& state, std::string_view sjis, const TextStyle& style);

}  // namespace hotaru
