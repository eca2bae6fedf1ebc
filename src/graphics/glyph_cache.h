// Fonts and rasterised glyphs. The game names its faces the Windows way ("ＭＳ 明朝",
// "ＭＳ ゴシック", "FixedSys", or whatever the "FontName" setting holds, all Shift-JIS); we find
// an installed face for each through fontconfig, with an alias table that maps the Mincho names to
// a Japanese serif, the Gothic names to a Japanese sans-serif and FixedSys to a monospace face,
// always asking for Japanese coverage. A name that cannot be found falls back to any Japanese face.
//
// FreeType rasterises; every character is rasterised once per face, style and size and kept.
// Three kinds of glyph come out of the cache:
//  - story glyphs: the character drawn white on black at a cell height of 48 pixels, twice (at
//    (0,0) and (0,1), which thickens horizontal strokes), reduced 2x2 to a 24x24 coverage map
//    (sum of four sub-pixels / 3, capped at 255) and given a diagonal shadow (weights 1, 1/2, 1/3,
//    1/4 over four pixels). The arithmetic is ours and exact; the 48-pixel drawing is monochrome,
//    so every sub-pixel is either 0 or 255.
//  - plain glyphs: FreeType's monochrome rendering at a given size (text without smoothing).
//  - smooth glyphs: FreeType's grey rendering, for captions, choices, prompts and lists.
//
// Sizes follow the Windows convention: a positive height is the cell height (ascent plus descent)
// in pixels, a negative height the em height; PointHeight converts a point size at 96 dpi.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/bitmap.h"

namespace hotaru {

// Face names as the game writes them, Shift-JIS.
inline constexpr std::string_view kFaceMincho =
    "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9";  // ＭＳ 明朝
inline constexpr std::string_view kFaceGothic =
    "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック
inline constexpr std::string_view kFaceFixedSys = "FixedSys";

// Font height of a point size at 96 dpi (negative: an em height, as Windows does).
constexpr int PointHeight(int points) {
  return -((points * 96 + 36) / 72);
}

// The story glyph sizes.
constexpr int kGlyphCanvasSize = 48;  // the drawing canvas, cell height 48
constexpr int kGlyphSize = 24;        // the reduced coverage map
constexpr int kGlyphCellWidth = 32;   // the cell a glyph and its shadow are blended into
constexpr int kGlyphCellHeight = 28;

// A story glyph, ready for the masked blend: rows of 3-byte pixels with the same value in all
// three bytes.
struct StoryGlyph {
  static constexpr int kCoverageStride = kGlyphSize * 3;
  static constexpr int kShadowStride = kGlyphCellWidth * 3;
  std::array<uint8_t, kGlyphSize * kCoverageStride> Coverage{};    // 24x24
  std::array<uint8_t, kGlyphCellHeight * kShadowStride> Shadow{};  // 32x28
  uint8_t CoverageAt(int x, int y) const { return Coverage[size_t(y * kCoverageStride + x * 3)]; }
  uint8_t ShadowAt(int x, int y) const { return Shadow[size_t(y * kShadowStride + x * 3)]; }
};

// Builds a story glyph from the 48x48 canvas (one byte a pixel, 0..255): the 2x2 reduction and
// the shadow. Exposed for the tests.
void ReduceGlyphCanvas(const uint8_t* canvas, StoryGlyph& out);

// A plain or smooth glyph: one coverage byte a pixel, placed relative to the pen at the top-left
// of the character cell.
struct RasterGlyph {
  int Left = 0;  // x of the bitmap from the pen
  int Top = 0;   // y of the bitmap from the top of the cell
  int Width = 0;
  int Height = 0;
  int Advance = 0;             // pixels to the next character
  std::vector<uint8_t> Alpha;  // Width x Height; 0 or 255 for plain glyphs
};

struct TextStyle {
  std::string_view Face = kFaceGothic;  // Shift-JIS face name as the game gives it
  bool Bold = false;
  int Height = PointHeight(18);  // > 0 cell height in pixels, < 0 em height
  bool Smooth = true;            // grey edges; false: monochrome like the plain story text
};

class GlyphCache {
 public:
  // Starts FreeType and fontconfig. Throws std::runtime_error only when FreeType itself cannot
  // start; missing fonts are not an error here (see StartupProblem).
  GlyphCache();
  ~GlyphCache();
  GlyphCache(const GlyphCache&) = delete;
  GlyphCache& operator=(const GlyphCache&) = delete;

  // Empty when a Japanese face was found; otherwise the message (UTF-8) to show the player
  // before quitting.
  std::string StartupProblem();

  // The face of the story text (the "FontName" setting and the bold flag), applied when the
  // settings are read.
  void SetTextFace(std::string_view sjisFaceName, bool bold);
  const std::string& TextFaceName() const { return textFace_; }
  bool TextFaceBold() const { return textBold_; }

  // The story glyph of one character (one byte or a Shift-JIS pair) in the text face.
  const StoryGlyph& Story(std::string_view sjisChar);
  // A character of the text face without smoothing, at a font height.
  const RasterGlyph& Plain(std::string_view sjisChar, int height);
  // A character in any face and style.
  const RasterGlyph& Glyph(std::string_view sjisChar, const TextStyle& style);

  // Draws a Shift-JIS string with its pen starting at (x, y) = top-left of the first cell, in
  // colour 0x00BBGGRR, clipped to the target. Returns the advance width.
  int DrawString(Bitmap& target, int x, int y, std::string_view sjis, const TextStyle& style,
                 uint32_t colour);
  int MeasureString(std::string_view sjis, const TextStyle& style);

  // The family and file a face name resolves to (for the trace and the tests).
  std::string ResolvedFace(std::string_view sjisFaceName);
  // How many glyphs have been rasterised (cache misses), for the tests.
  int RasterisedCount() const { return rasterised_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string textFace_;
  bool textBold_ = false;
  int rasterised_ = 0;
};

// Draws one coverage glyph at the pen (x, y) into the target in colour, clipped.
void DrawRasterGlyph(Bitmap& target, int x, int y, const RasterGlyph& glyph, uint32_t colour);

}  // namespace hotaru
