/*
 * Checks how story glyphs are reduced from a supersampled canvas to coverage and shadow maps, how
 * text colours are chosen, how a glyph is blended into a bitmap, and the shared font cache.
 * ReduceGlyphCanvas fills a StoryGlyph from a square canvas in which each glyph pixel is a 2x2
 * block of sub-pixels. BlendGlyph then draws the shadow and after it the coverage into a target in
 * the state's text colour. The cache tests share one static GlyphCache, and a test that switches
 * it to bold switches it back for the tests after it.
 */
#include "graphics/glyphs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "graphics/glyph_cache.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

constexpr std::string_view kA = "\x82\xa0";     // あ
constexpr std::string_view kKan = "\x8a\xbf";   // 漢
constexpr std::string_view kMaru = "\x81\x42";  // 。

using Canvas = std::array<uint8_t, kGlyphCanvasSize * kGlyphCanvasSize>;

// The canvas is row-major, kGlyphCanvasSize bytes per row.
void SetSub(Canvas& c, int x, int y) {
  c[size_t(y * kGlyphCanvasSize + x)] = 255;
}

TEST(GlyphReduction, CoverageCountsSubPixelsDividedByThree) {
  struct Case {
    int subPixels;
    uint8_t expected;
  };
  // Coverage is 85 per lit sub-pixel, capped at 255: 1 gives 85, 2 gives 170, and 3 or 4 give 255.
  for (const Case& c : {Case{4, 255}, Case{3, 255}, Case{2, 170}, Case{1, 85}, Case{0, 0}}) {
    Canvas canvas{};
    // These four sub-pixels are the 2x2 block under glyph pixel (5, 3).
    const int sub[4][2] = {{10, 6}, {11, 6}, {10, 7}, {11, 7}};
    for (int k = 0; k < c.subPixels; ++k) SetSub(canvas, sub[k][0], sub[k][1]);
    StoryGlyph glyph;
    ReduceGlyphCanvas(canvas.data(), glyph);
    EXPECT_EQ(glyph.CoverageAt(5, 3), c.expected) << c.subPixels << " sub-pixels";
    EXPECT_EQ(glyph.CoverageAt(4, 3), 0);
    // All three bytes carry the value.
    const uint8_t* p = &glyph.Coverage[size_t(3 * StoryGlyph::kCoverageStride + 5 * 3)];
    EXPECT_EQ(p[1], c.expected);
    EXPECT_EQ(p[2], c.expected);
  }
}

TEST(GlyphReduction, ShadowSpreadsDiagonallyWithFallingWeights) {
  Canvas canvas{};
  // Fills the block under glyph pixel (7, 9).
  for (int dy = 0; dy < 2; ++dy)
    for (int dx = 0; dx < 2; ++dx) SetSub(canvas, 2 * 7 + dx, 2 * 9 + dy);
  StoryGlyph glyph;
  ReduceGlyphCanvas(canvas.data(), glyph);
  ASSERT_EQ(glyph.CoverageAt(7, 9), 255);
  EXPECT_EQ(glyph.ShadowAt(7, 9), 0);
  // One covered pixel casts shadow 1 to 4 steps down and right, weighted 255 / k in integer
  // division: 255, 127, 85, 63. It casts nothing on itself or straight down.
  EXPECT_EQ(glyph.ShadowAt(8, 10), 255);
  EXPECT_EQ(glyph.ShadowAt(9, 11), 127);
  EXPECT_EQ(glyph.ShadowAt(10, 12), 85);
  EXPECT_EQ(glyph.ShadowAt(11, 13), 63);
  EXPECT_EQ(glyph.ShadowAt(12, 14), 0);
  EXPECT_EQ(glyph.ShadowAt(9, 10), 0);
}

TEST(GlyphReduction, ShadowSumsAreCappedAndReachTheCellCorner) {
  Canvas canvas{};
  for (auto& b : canvas) b = 255;  // every glyph pixel fully covered
  StoryGlyph glyph;
  ReduceGlyphCanvas(canvas.data(), glyph);
  EXPECT_EQ(glyph.ShadowAt(27, 27), 63);  // only the k = 4 term reaches the last pixel
  // Where the shadows of many pixels overlap, the sum is capped at 255.
  EXPECT_EQ(glyph.ShadowAt(12, 12), 255);
  // Column 0 has no pixel up and to its left, so it gets no shadow.
  EXPECT_EQ(glyph.ShadowAt(0, 5), 0);
}

TEST(TextColour, OnlyTheLowThreeBitsCount) {
  auto state = std::make_unique<GameState>();
  EXPECT_EQ(TextPaletteColour(9), TextPaletteColour(1));
  SetTextColour(*state, 9);
  EXPECT_EQ(state->Text.CurrentTextColour, 0x008000u);
  // The fill holds blue, green, red bytes of dark green.
  EXPECT_EQ(state->Text.TextColourFill[0], 0x00);
  EXPECT_EQ(state->Text.TextColourFill[1], 0x80);
  EXPECT_EQ(state->Text.TextColourFill[2], 0x00);
  SetTextColour(*state, 2);
  EXPECT_EQ(state->Text.TextColourFill[2], 0xFF);
  // The fill repeats the colour's three bytes; byte 95 is the third byte of the 32nd pixel.
  EXPECT_EQ(state->Text.TextColourFill[95], 0xFF);
}

TEST(BlendGlyphTest, ShadowThenGlyphThroughTheMaskedBlend) {
  auto state = std::make_unique<GameState>();
  SetTextColour(*state, 2);  // red: blue 0, green 0, red 255
  StoryGlyph glyph;
  glyph.Coverage.fill(0);
  glyph.Shadow.fill(0);
  for (int ch = 0; ch < 3; ++ch) {
    // Glyph pixel (1, 1) gets coverage 170 and shadow 127. Shadow pixel (31, 27), the far corner
    // of the shadow area, is fully dark.
    glyph.Coverage[size_t(1 * StoryGlyph::kCoverageStride + 1 * 3 + ch)] = 170;
    glyph.Shadow[size_t(1 * StoryGlyph::kShadowStride + 1 * 3 + ch)] = 127;
    glyph.Shadow[size_t(27 * StoryGlyph::kShadowStride + 31 * 3 + ch)] = 255;
  }
  Bitmap target(40, 40);
  target.Fill(0x646464);  // 100 in every byte
  BlendGlyph(*state, glyph, target, 4, 5);
  // Each blend costs a clear pixel one level: twice inside 24x24, once in the shadow margin.
  EXPECT_EQ(target.At(4, 5)[0], 98);
  EXPECT_EQ(target.At(4 + 30, 5 + 2)[0], 99);
  // Pixel (1,1): shadow (100 * 128) >> 8 = 50, then glyph blue (50 * 85 + 0) >> 8 = 16,
  // red (50 * 85 + 255 * 170) >> 8 = 185.
  EXPECT_EQ(target.At(5, 6)[0], 16);
  EXPECT_EQ(target.At(5, 6)[2], 185);
  // The shadow reaches the cell's last pixel; the glyph does not go past 24x24.
  EXPECT_EQ(target.At(4 + 31, 5 + 27)[0], 0);
  // Column 36 lies past the shadow's 32 columns, so the target keeps its fill there.
  EXPECT_EQ(target.At(4 + 32, 5 + 27)[0], 100);
}

class GlyphCacheTest : public ::testing::Test {
 protected:
  static GlyphCache& Cache() {
    static GlyphCache cache;
    return cache;
  }
};

TEST_F(GlyphCacheTest, FindsJapaneseFacesForTheGameNames) {
  // Depends on the fonts installed where the tests run.
  EXPECT_EQ(Cache().StartupProblem(), "");
  EXPECT_NE(Cache().ResolvedFace(kFaceMincho).find("Mincho"), std::string::npos)
      << Cache().ResolvedFace(kFaceMincho);
  EXPECT_NE(Cache().ResolvedFace(kFaceGothic).find("Gothic"), std::string::npos)
      << Cache().ResolvedFace(kFaceGothic);
  EXPECT_NE(Cache().ResolvedFace(kFaceFixedSys), "");
  // A face that is not installed falls back to a Japanese face.
  EXPECT_NE(Cache().ResolvedFace("No Such Face Anywhere"), "");
  EXPECT_NE(Cache().ResolvedFace("MS Mincho").find("Mincho"), std::string::npos);
}

TEST_F(GlyphCacheTest, StoryGlyphsAreRasterisedOnce) {
  Cache().SetTextFace(kFaceMincho, false);
  const StoryGlyph& first = Cache().Story(kKan);
  int covered = 0;
  for (int y = 0; y < kGlyphSize; ++y)
    for (int x = 0; x < kGlyphSize; ++x) covered += first.CoverageAt(x, y) > 0;
  EXPECT_GT(covered, 40);
  const int count = Cache().RasterisedCount();
  const StoryGlyph& again = Cache().Story(kKan);
  // The second lookup gives back the very object of the first and rasterises nothing new.
  EXPECT_EQ(&first, &again);
  EXPECT_EQ(Cache().RasterisedCount(), count);
  // Bold is a different glyph with more coverage.
  Cache().SetTextFace(kFaceMincho, true);
  const StoryGlyph& bold = Cache().Story(kKan);
  int boldCovered = 0;
  for (int y = 0; y < kGlyphSize; ++y)
    for (int x = 0; x < kGlyphSize; ++x) boldCovered += bold.CoverageAt(x, y) > 0;
  EXPECT_GT(boldCovered, covered);
  // Restores the regular face because the static cache is shared with the later tests.
  Cache().SetTextFace(kFaceMincho, false);
}

TEST_F(GlyphCacheTest, TheClosingMarkSitsLowLeft) {
  Cache().SetTextFace(kFaceMincho, false);
  const StoryGlyph& g = Cache().Story(kMaru);
  int top = kGlyphSize, right = 0;
  for (int y = 0; y < kGlyphSize; ++y)
    for (int x = 0; x < kGlyphSize; ++x)
      if (g.CoverageAt(x, y)) top = std::min(top, y), right = std::max(right, x);
  // Every lit pixel of the mark lies below row 12 and left of column 12 in the 24-pixel cell.
  EXPECT_GT(top, 12);
  EXPECT_LT(right, 12);
}

TEST_F(GlyphCacheTest, PlainGlyphsAreMonochrome) {
  Cache().SetTextFace(kFaceGothic, false);
  const RasterGlyph& g = Cache().Plain(kA, kPlainTextHeight);
  ASSERT_GT(g.Width, 0);
  // Plain glyphs hold only 0 or 255 alpha.
  for (uint8_t a : g.Alpha) ASSERT_TRUE(a == 0 || a == 255);
  EXPECT_EQ(g.Advance, 23);  // a full-width character at 17 points is one em wide
}

TEST_F(GlyphCacheTest, DrawStringMeasuresWhatItDraws) {
  const std::string text = std::string("Ab") + std::string(kA);
  TextStyle style{kFaceGothic, false, 24, true};
  Bitmap target(200, 40);
  const int width = Cache().DrawString(target, 10, 5, text, style, 0xFFFFFF);
  // DrawString returns the same width that MeasureString gives for the same text and style, so
  // text can be measured before it is drawn.
  EXPECT_EQ(width, Cache().MeasureString(text, style));
  EXPECT_GT(width, 30);
  int lit = 0, grey = 0;
  for (int y = 0; y < target.Height; ++y) {
    for (int x = 0; x < target.Width; ++x) {
      const uint8_t v = target.At(x, y)[0];
      lit += v > 0;
      grey += v > 0 && v < 255;
      ASSERT_TRUE(x >= 10 || v == 0) << "drawn left of the pen";
    }
  }
  EXPECT_GT(lit, 50);
  EXPECT_GT(grey, 0);  // smooth edges
}

TEST_F(GlyphCacheTest, EmptyPageRedrawsNothing) {
  auto state = std::make_unique<GameState>();
  state->Services.Glyphs = &Cache();
  state->Layers.ScreenSurface.Fill(0x405060);
  const Bitmap before = state->Layers.ScreenSurface;
  state->Text.PageText[0][2] = 0x8a;
  state->Text.PageText[0][3] = 0xbf;
  state->Text.PageEmpty = true;
  RedrawPageText(*state);
  EXPECT_TRUE(state->Layers.ScreenSurface == before);
  state->Text.PageEmpty = false;
  RedrawPageText(*state);
  EXPECT_FALSE(state->Layers.ScreenSurface == before);
  // Only the cell of the one character changed.
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      // The character's cell is 32 by 28 pixels at (59, 477); every pixel outside it must keep the
      // fill's first byte.
      if (x < 59 || x >= 59 + 32 || y < 477 || y >= 477 + 28) {
        ASSERT_EQ(state->Layers.ScreenSurface.At(x, y)[0], 0x40) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace hotaru
