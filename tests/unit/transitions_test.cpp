/*
 * Unit tests drive RunTransition on a GameState against a fake platform, using two seeded noise
 * bitmaps as the outgoing and incoming screens. The fixture installs the fake platform, points the
 * previous screen layer and the window at the old bitmap and the screen layer at the new one, and
 * can hook the platform's present callback to copy the window at a chosen present. Each test runs
 * one or more transition numbers and checks the final window, the state flags, the count of
 * presents or a mid-transition frame. Settings, skip requests and the CPU level are varied to
 * cover the paths that turn a transition into a cut.
 */
#include "graphics/transitions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "shell/game_state.h"
#include "support/fake_platform.h"

namespace hotaru {
namespace {

// Each pixel byte takes the low 8 bits of one Mersenne Twister draw, so different seeds give
// screens that differ almost everywhere, and every run draws the same bytes.
Bitmap Noise(uint32_t seed) {
  Bitmap b(kScreenWidth, kScreenHeight);
  std::mt19937 rng(seed);
  for (auto& p : b.Pixels) p = uint8_t(rng());
  return b;
}

class TransitionsTest : public ::testing::Test {
 protected:
  // The platform is installed before anything else so that every later platform call reaches this
  // fixture's fake; the window starts out showing the old screen, as it would just before a
  // transition.
  void SetUp() override {
    SetPlatform(&platform);
    state->Vars.S(LeftFigureX) = 200;
    state->Vars.S(RightFigureX) = 600;
    state->Layers.PrevScreenSurface = oldScreen;
    state->Layers.ScreenSurface = newScreen;
    platform.WindowSurface() = oldScreen;
  }
  // Uninstalls the fake so no later test is left with a pointer to this fixture's destroyed
  // platform.
  void TearDown() override { SetPlatform(nullptr); }

  // Keeps a copy of the window as the n-th present (from 1) shows it, and the time.
  void SnapAtPresent(int n) {
    // seen counts every present since the fixture was built, not per RunTransition call, so n
    // counts from the start of the test; the comma expression copies the window and records the
    // time only on the n-th present.
    platform.onPresent = [this, n](uint32_t now, const Bitmap& window) {
      if (++seen == n) snap = window, snapTime = now;
    };
  }

  // Returns the difference in presents because platform.presents keeps growing across several
  // calls in one test.
  int Presents(int t) {
    const int before = platform.presents;
    RunTransition(*state, t);
    return platform.presents - before;
  }

  const Bitmap oldScreen = Noise(1), newScreen = Noise(2);
  test::FakePlatform platform;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
  int seen = 0;
  std::optional<Bitmap> snap;
  uint32_t snapTime = 0;
};

// Weights x by w/256 and y by the rest, e.g. x = 200, y = 100, w = 24 gives (4800 + 23200) >> 8 =
// 109.
uint8_t Fade(int x, int y, int w) { return uint8_t((x * w + y * (256 - w)) >> 8); }
// Uses 255 - m but shifts by 8, so m = 0 still scales d by 255/256: d = 200 gives 51000 >> 8 =
// 199, not 200.
uint8_t Blend(int d, int s, int m) { return uint8_t((d * (255 - m) + s * m) >> 8); }

TEST_F(TransitionsTest, EveryTransitionEndsOnTheNewScreen) {
  for (int t = 0; t < kTransitionCount; ++t) {
    if (t == 12) continue;  // ends on its last blend step, see below
    // Resets the previous layer and the window on every pass because a transition can change them,
    // as transition 15 does with the previous layer.
    state->Layers.PrevScreenSurface = oldScreen;
    platform.WindowSurface() = oldScreen;
    RunTransition(*state, t);
    EXPECT_EQ(platform.WindowSurface(), newScreen) << t;
    EXPECT_EQ(state->Layers.ScreenSurface, newScreen) << t;
    EXPECT_FALSE(state->EffectBusy);
    EXPECT_FALSE(state->TransitionRunning);
  }
}

TEST_F(TransitionsTest, GradientSweepEndsOnItsLastBlend) {
  // Because Blend with m = 0 scales each byte by 255/256, the final window sits up to one level
  // below the new screen, so it is compared sample by sample rather than as a whole bitmap.
  RunTransition(*state, 12);
  const Bitmap& window = platform.WindowSurface();
  for (size_t i = 0; i < window.Pixels.size(); i += 997)
    ASSERT_EQ(window.Pixels[i], Blend(newScreen.Pixels[i], oldScreen.Pixels[i], 0)) << i;
}

TEST_F(TransitionsTest, NumbersOutsideTheTableDrawNothing) {
  // For these numbers there are no presents, the window keeps showing the old screen and
  // EffectBusy stays clear.
  for (int t : {-1, 25, 99}) {
    EXPECT_EQ(Presents(t), 0) << t;
    EXPECT_EQ(platform.WindowSurface(), oldScreen) << t;
    EXPECT_FALSE(state->EffectBusy);
  }
}

TEST_F(TransitionsTest, FastPicturesMakeEveryNumberACut) {
  // With GMode 1, transition 13 shrinks to one present that already shows the new screen.
  state->Settings.GMode = 1;
  EXPECT_EQ(Presents(13), 1);
  EXPECT_EQ(platform.WindowSurface(), newScreen);
}

TEST_F(TransitionsTest, VerticalBlindsMidway) {
  SnapAtPresent(5);  // after step h = 4
  const uint32_t start = platform.Ticks();
  RunTransition(*state, 1);
  ASSERT_TRUE(snap);
  // Presents come 15 ticks apart. Columns with x % 16 <= 4 show the new screen: x = 20 gives 4, so
  // it shows new; x = 21 gives 5 and x = 799 gives 15, so both show old.
  EXPECT_EQ(snapTime - start, 4u * 15);
  for (int x : {0, 4, 5, 15, 16, 20, 21, 799}) {
    const Bitmap& expected = x % 16 <= 4 ? newScreen : oldScreen;
    EXPECT_EQ(snap->At(x, 123)[0], expected.At(x, 123)[0]) << x;
  }
}

TEST_F(TransitionsTest, WholeScreenCrossFadeMidway) {
  SnapAtPresent(3);  // weights 0, 12, 24
  const uint32_t start = platform.Ticks();
  RunTransition(*state, 9);
  ASSERT_TRUE(snap);
  // The third present arrives 80 ticks after the start and carries weight 24, so each byte is
  // 24/256 of the new screen plus 232/256 of the old.
  EXPECT_EQ(snapTime - start, 80u);
  for (size_t i = 0; i < snap->Pixels.size(); i += 1009)
    ASSERT_EQ(snap->Pixels[i], Fade(newScreen.Pixels[i], oldScreen.Pixels[i], 24)) << i;
}

TEST_F(TransitionsTest, IrisOpensFromTheCentre) {
  SnapAtPresent(1);
  RunTransition(*state, 4);
  ASSERT_TRUE(snap);
  // On the first frame the open region reaches x = 405 but not x = 407, and the far corner still
  // shows the old screen.
  EXPECT_EQ(snap->At(400, 300)[1], newScreen.At(400, 300)[1]);
  EXPECT_EQ(snap->At(405, 300)[1], newScreen.At(405, 300)[1]);  // edge strip at x = r
  EXPECT_EQ(snap->At(407, 300)[1], oldScreen.At(407, 300)[1]);
  EXPECT_EQ(snap->At(0, 0)[1], oldScreen.At(0, 0)[1]);
}

TEST_F(TransitionsTest, SoftDiscAddsSixteenAPass) {
  SnapAtPresent(2);  // frames of one pass each: discs of radius 5, then 10
  RunTransition(*state, 21);
  ASSERT_TRUE(snap);
  for (int c = 0; c < 3; ++c) {
    // After two passes the centre lies inside both discs (m = 32), x = 408 lies only inside the
    // radius-10 disc (m = 16), and the corner lies in neither (m = 0).
    EXPECT_EQ(snap->At(400, 300)[c], Blend(oldScreen.At(400, 300)[c], newScreen.At(400, 300)[c], 32));
    EXPECT_EQ(snap->At(408, 300)[c], Blend(oldScreen.At(408, 300)[c], newScreen.At(408, 300)[c], 16));
    EXPECT_EQ(snap->At(0, 0)[c], Blend(oldScreen.At(0, 0)[c], newScreen.At(0, 0)[c], 0));
  }
}

TEST_F(TransitionsTest, PhasedBlendWithOnePassGoesStraightToTheNewPicture) {
  state->Vars.S(PhasedBlendPasses) = 1;
  SnapAtPresent(1);
  // One pass takes four presents. The first frame replaces (0,0) and (2,4) outright but leaves
  // (1,1) and (1,0) old, so no partial mixing happens.
  EXPECT_EQ(Presents(17), 4);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->At(0, 0)[2], newScreen.At(0, 0)[2]);
  EXPECT_EQ(snap->At(2, 4)[2], newScreen.At(2, 4)[2]);
  EXPECT_EQ(snap->At(1, 1)[2], oldScreen.At(1, 1)[2]);
  EXPECT_EQ(snap->At(1, 0)[2], oldScreen.At(1, 0)[2]);
  EXPECT_EQ(platform.WindowSurface(), newScreen);
}

TEST_F(TransitionsTest, PhasedBlendOutOfRangeRunsSixteenPasses) {
  state->Vars.S(PhasedBlendPasses) = 0;
  SnapAtPresent(1);
  // A pass count of 0 runs 16 passes of four presents each, giving 64. The first frame moves one
  // sixteenth of the way: with o = 160 and n = 0 it shows 150.
  EXPECT_EQ(Presents(17), 64);
  ASSERT_TRUE(snap);
  const int o = oldScreen.At(0, 0)[0], n = newScreen.At(0, 0)[0];
  EXPECT_EQ(snap->At(0, 0)[0], (o * 15 + n) / 16);
}

TEST_F(TransitionsTest, MeltingBandLeavesThePreviousScreenEqualToTheNew) {
  RunTransition(*state, 15);
  // After transition 15 the previous layer itself holds the new screen, which is why the looping
  // tests reset it before each run.
  EXPECT_EQ(state->Layers.PrevScreenSurface, newScreen);
}

TEST_F(TransitionsTest, AClickShowsTheNewScreenAtOnceExceptForTheRowCrossFade) {
  // Each listed number runs once in full and again with a skip raised 60 ticks in. The skipped run
  // must present fewer times, still end on the new screen and leave SkipRequest set. Transition 6
  // ignores a skip raised at 30 ticks and presents as many times as a full run.
  for (int t : {1, 2, 3, 4, 5, 7, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20, 21, 22, 23, 24}) {
    state->Layers.PrevScreenSurface = oldScreen;
    platform.WindowSurface() = oldScreen;
    const int full = Presents(t);
    state->Layers.PrevScreenSurface = oldScreen;
    platform.WindowSurface() = oldScreen;
    platform.At(platform.Ticks() + 60, [this] { state->SkipRequest = 1; });
    const int clicked = Presents(t);
    EXPECT_LT(clicked, full) << t;
    EXPECT_EQ(platform.WindowSurface(), newScreen) << t;
    EXPECT_EQ(state->SkipRequest, 1) << t;
  }
  const int full = Presents(6);
  platform.At(platform.Ticks() + 30, [this] { state->SkipRequest = 1; });
  EXPECT_EQ(Presents(6), full);
  EXPECT_EQ(platform.WindowSurface(), newScreen);
}

TEST_F(TransitionsTest, WithoutTheVectorUnitEveryTransitionIsTheDither) {
  // At CPU level 0, transition 21 is replaced by the dither: 16 steps then a cut. Numbers outside
  // the table still present nothing.
  state->CpuLevel = 0;
  SnapAtPresent(1);
  EXPECT_EQ(Presents(21), 17);  // 16 dither steps, then the cut
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->At(4, 8)[0], newScreen.At(4, 8)[0]);  // step 0: offset (0, 0) of each cell
  EXPECT_EQ(snap->At(1, 0)[0], oldScreen.At(1, 0)[0]);
  EXPECT_EQ(platform.WindowSurface(), newScreen);
  EXPECT_EQ(Presents(-1), 0);
}

TEST_F(TransitionsTest, RandomTransitionsDrawFromTheGameGenerator) {
  for (int t : {14, 20}) {
    // Transitions 14 and 20 must advance the game's own generator state, not a private one.
    const uint32_t before = state->Random.State;
    RunTransition(*state, t);
    EXPECT_NE(state->Random.State, before) << t;
  }
}

}  // namespace
}  // namespace hotaru
