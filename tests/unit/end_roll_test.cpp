/*
 * Plays the ending credit roll from a list installed as the auxiliary entry, and checks the
 * right-aligned number drawing. InstallList turns each newline into a NUL so that each text line
 * becomes one stored list line. One static glyph cache serves every fixture instance and is
 * attached to the state before each test, so text drawing has glyphs.
 */
#include "modes/end_roll/end_roll.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/glyph_cache.h"
#include "script/script_memory.h"
#include "support/engine_fixture.h"
#include "text/text_draw.h"

namespace hotaru {
namespace {

GlyphCache& SharedGlyphs() {
  static GlyphCache cache;
  return cache;
}

class EndRollTest : public test::EngineTest {
 protected:
  EndRollTest() { state().Services.Glyphs = &SharedGlyphs(); }
  void InstallList(const std::string& lines) {
    std::string entry;
    for (char c : lines) entry += c == '\n' ? '\0' : c;
    InstallScript(state(), "endroll",
                  ByteView(reinterpret_cast<const uint8_t*>(entry.data()), entry.size()), kLoadAux);
  }
};

TEST_F(EndRollTest, ScrollsEveryLinePastOnTheFramePeriod) {
  InstallList("20\nA001,0\nA004,300\n*\nHOTARU\nTHANK YOU\n*\n");
  state().Layers.BgSurface.Fill(0x203040);
  const uint32_t start = platform().Ticks();
  PlayEndRoll(state());
  // (2 lines x 32 + 600) / 2 frames of 20 ms.
  EXPECT_GE(platform().Ticks() - start, 332u * 20u);
  EXPECT_LE(platform().Ticks() - start, 332u * 20u + 40u);
  EXPECT_FALSE(state().EffectBusy);
  // At the end the credits have left the strip; the rest shows the background.
  const Bitmap& w = platform().WindowSurface();
  // A point left of the strip still shows the background fill.
  EXPECT_EQ(w.At(100, 300)[0], 0x20);
  // At the end the band from x = 544 to 799 reads 0, sampled every 7 rows and 5 columns.
  for (int y = 0; y < kScreenHeight; y += 7)
    for (int x = 544; x < 800; x += 5) ASSERT_EQ(w.At(x, y)[0], 0) << x << "," << y;
}

TEST_F(EndRollTest, AnEmptyListRollsOnlyTheBlankLeadIn) {
  InstallList("");
  const uint32_t start = platform().Ticks();
  PlayEndRoll(state());
  // No period: 1 ms frames; 600 blank rows two at a time.
  EXPECT_GE(platform().Ticks() - start, 300u);
  EXPECT_LE(platform().Ticks() - start, 310u);
}

TEST_F(EndRollTest, RightAlignedTextEndsAtItsEdge) {
  Bitmap target(800, 100);
  // The right edge is at x = 570, the top at 12 and the size 32; the returned width bounds where
  // the leftmost lit pixel may be.
  const int width = DrawTextRightAligned(target, state(), "42", 570, 12, 32, 0xFFFFFF);
  EXPECT_GT(width, 20);
  int right = 0, left = 800;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 800; ++x)
      if (target.At(x, y)[0]) right = std::max(right, x), left = std::min(left, x);
  // The last lit column lies within 15 pixels left of the edge and never on or past it.
  EXPECT_LT(right, 570);
  EXPECT_GT(right, 555);
  EXPECT_GE(left, 570 - width);
}

}  // namespace
}  // namespace hotaru
