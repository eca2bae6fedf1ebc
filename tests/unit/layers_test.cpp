/*
 * Exercises picture loading and layer composition through a GameState wired to a fake platform and
 * a trace file in a temporary directory. A test first encodes bitmaps, packs them into archives
 * and stores the archive indexes in the state. It then passes script-style argument strings
 * through the parsers into the layer functions. Results are read from the state's screen, compose
 * and background surfaces, the fake window surface, the state variables and the trace text. The
 * frame clock's waits are checked against the fake platform's tick and sleep counters.
 */
#include "graphics/layers.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "graphics/frame_clock.h"
#include "graphics/transitions.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "resources/picture_loader.h"
#include "script/picture_arguments.h"
#include "shell/game_state.h"
#include "support/fake_platform.h"
#include "support/test_support.h"
#include "tools/dev_trace.h"

namespace hotaru {
namespace {

// The picture commands as a script gives them: the script reads the argument, the layers take the
// typed request.
void ShowPicture(GameState& state, std::string_view argument) {
  // The qualified name reaches the library function rather than this same-named wrapper.
  hotaru::ShowPicture(state, ParsePictureArgument(argument));
}
void ClearFigures(GameState& state, std::string_view argument) {
  const ClearFiguresRequest clear = ParseClearFiguresArgument(argument);
  hotaru::ClearFigures(state, clear.Side, clear.Transition);
}
void ShowDirect(GameState& state, std::string_view argument) {
  const DirectRequest direct = ParseDirectArgument(argument);
  hotaru::ShowDirect(state, direct.Name, direct.Milliseconds, direct.X, direct.Y);
}
void ScrollPicture(GameState& state, std::string_view argument) {
  hotaru::ScrollPicture(state, ParseScrollArgument(argument));
}

Bitmap Solid(int w, int h, uint32_t colour) {
  Bitmap b(w, h);
  b.Fill(colour);
  return b;
}

Bitmap Noise(int w, int h, uint32_t seed) {
  Bitmap b(w, h);
  std::mt19937 rng(seed);
  for (auto& p : b.Pixels) p = uint8_t(rng());
  return b;
}

// Members are built in declaration order, so dir exists before trace opens its file inside it.
// SetUp installs the fake platform and puts the left and right figure centres at x 200 and 600,
// which the composition tests rely on. TearDown removes the platform again.
class LayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPlatform(&platform);
    state->Vars.S(LeftFigureX) = 200;
    state->Vars.S(RightFigureX) = 600;
    state->Services.Trace = &trace;
  }
  void TearDown() override { SetPlatform(nullptr); }

  // Packs the pictures into mg_gra.mbl (and JPEGs into mg_gjp.mbl) and reads their indexes.
  void Pictures(const std::vector<std::pair<std::string, Bitmap>>& pictures,
                const std::vector<std::pair<std::string, Bytes>>& rawEntries = {},
                const std::vector<std::pair<std::string, Bitmap>>& jpegs = {}) {
    std::vector<ArchiveSourceEntry> gra, gjp;
    // Pictures are stored run-length encoded. Raw entries go in unencoded, which lets a test plant
    // a damaged entry.
    for (const auto& [name, b] : pictures) gra.push_back({name, EncodePicture(b, {.RunLength = true})});
    for (const auto& [name, bytes] : rawEntries) gra.push_back({name, bytes});
    for (const auto& [name, b] : jpegs) gjp.push_back({name, EncodeJpeg(b, 95)});
    auto write = [&](const std::vector<ArchiveSourceEntry>& entries, const std::string& file,
                     Archive which) {
      const BuiltArchive built = BuildArchive(entries, ArchiveLayout::General);
      ASSERT_TRUE(built.ok()) << built.error;
      test::WriteBytes(dir / file, built.bytes);
      // The freshly read index replaces whatever the state held for that archive. A failed ASSERT
      // above only returns from this lambda, not from the test.
      state->Archives[which] = ReadArchiveIndex(dir / file, false);
    };
    write(gra, "mg_gra.mbl", Archive::Gra);
    // The JPEG archive is written only when a test supplies JPEGs.
    if (!jpegs.empty()) write(gjp, "mg_gjp.mbl", Archive::Gjp);
  }

  std::string TraceText() { return test::ReadFile(dir / "trace.jsonl"); }

  test::TempDir dir;
  DevTrace trace{dir / "trace.jsonl"};
  test::FakePlatform platform;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

// --- Frame clock -------------------------------------------------------------------------------

TEST_F(LayersTest, WaitFrameSleepsToTheNextPeriodAndCountsThem) {
  // Once 45 ticks have passed, reaching the next 20-tick boundary at 60 takes 15 more. The call
  // reports 3 periods.
  StartFrameClock(*state);
  platform.Sleep(45);
  // The counter is zeroed so only WaitFrame's own sleeping is measured.
  platform.slept = 0;
  EXPECT_EQ(WaitFrame(*state, 20), 3);
  EXPECT_EQ(platform.slept, 15u);
  platform.slept = 0;
  // Starting exactly on a boundary, the wait sleeps a full period and counts one.
  EXPECT_EQ(WaitFrame(*state, 20), 1);  // on time: one period
  EXPECT_EQ(platform.slept, 20u);
}

TEST_F(LayersTest, WaitUntilSleepsOnlyWhenTheTickIsAhead) {
  const uint32_t now = platform.Ticks();
  WaitUntil(now + 30);
  EXPECT_EQ(platform.Ticks(), now + 30);
  // A target already reached must not advance the fake clock.
  WaitUntil(now);
  EXPECT_EQ(platform.Ticks(), now + 30);
}

// --- Loading -----------------------------------------------------------------------------------

TEST_F(LayersTest, LoadPicturePrefersJpegAndRefusesCorruptEntries) {
  Bytes corrupt = EncodePicture(Noise(4, 4, 1));
  // Cutting five bytes off the end leaves an entry whose index is valid but whose data is damaged.
  corrupt.resize(corrupt.size() - 5);
  // A002 exists in both archives, so the later check shows which one is taken.
  Pictures({{"A001", Solid(8, 8, 0x0000FF)}, {"A002", Solid(8, 8, 0x00FF00)}},
           {{"A009", corrupt}}, {{"A002", Solid(16, 16, 0xFF0000)}});
  Bitmap b;
  // The lowercase name still finds A001.
  ASSERT_TRUE(LoadPicture(*state, "a001", b));
  EXPECT_EQ(b, Solid(8, 8, 0x0000FF));
  ASSERT_TRUE(LoadPicture(*state, "A002", b));
  EXPECT_EQ(b.Width, 16);  // the JPEG one

  const Bitmap before = b;
  // A failed load must leave the caller's bitmap as it was and write the reason to the trace.
  EXPECT_FALSE(LoadPicture(*state, "A009", b));
  EXPECT_EQ(b, before);
  EXPECT_NE(TraceText().find("corrupt picture A009"), std::string::npos);
  EXPECT_FALSE(LoadPicture(*state, "A404", b));
  EXPECT_EQ(b, before);
}

// --- Composition -------------------------------------------------------------------------------

// A figure of the given width whose left half is covered and right half clear.
void AddFigure(std::vector<std::pair<std::string, Bitmap>>& pics, const std::string& number,
               int w, int h, uint32_t colour) {
  // The mask's left half is 255 in all three channels and the right half stays 0.
  Bitmap mask(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w / 2; ++x) std::fill(mask.At(x, y), mask.At(x, y) + 3, 255);
  pics.push_back({"B" + number, Solid(w, h, colour)});
  pics.push_back({"M" + number, mask});
}

// The same blend as the kernels, so a full mask gives s * 255 >> 8: 128 becomes 127, not 128.
uint8_t Blend(int d, int s, int m) { return uint8_t((d * (255 - m) + s * m) >> 8); }

// The three characters after S each set one channel, in the order blue, green, red. The lowercase
// s also works, and the name is stored as written. The second check reads the window's far corner,
// 799,599, so the colour fills all 800 by 600.
TEST_F(LayersTest, SolidColourLettersAreBlueGreenRed) {
  ShowPicture(*state, "Sg00,0");
  const uint8_t* p = state->Layers.ScreenSurface.At(10, 10);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  ShowPicture(*state, "s8Fz,0");
  p = platform.WindowSurface().At(799, 599);
  EXPECT_EQ(p[0], 128);
  EXPECT_EQ(p[1], 240);
  EXPECT_EQ(p[2], 0);
  EXPECT_EQ(state->Layers.CurrentBgName, "s8Fz");
}

// The 400-wide figure is centred at 200..599, and its covered half spans 200..399. FigureState 4
// marks a centre figure.
TEST_F(LayersTest, CentreFigureIsCentredByItsWidth) {
  std::vector<std::pair<std::string, Bitmap>> pics;
  AddFigure(pics, "001", 400, 100, 0x808080);
  Pictures(pics);
  ShowPicture(*state, "S000,0");  // black
  ShowPicture(*state, "B001,0");
  EXPECT_EQ(state->Vars.S(FigureState), 4);
  const Bitmap& screen = state->Layers.ScreenSurface;
  EXPECT_EQ(screen.At(199, 0)[0], 0);
  EXPECT_EQ(screen.At(200, 0)[0], Blend(0, 128, 255));
  EXPECT_EQ(screen.At(399, 99)[0], Blend(0, 128, 255));
  EXPECT_EQ(screen.At(400, 0)[0], 0);  // clear half of the mask
  EXPECT_EQ(screen.At(200, 100)[0], 0);  // below the figure
  EXPECT_EQ(state->Layers.CurrentFigureName, "B001");
}

// With CpuLevel 1 the mask is subtracted with a floor of 0 and the figure is then added. Where the
// mask is 0 the background stays 128 and the figure's 40 is added on top.
TEST_F(LayersTest, CentreFigureWithoutTheVectorUnitSubtractsTheMask) {
  std::vector<std::pair<std::string, Bitmap>> pics;
  AddFigure(pics, "001", 400, 100, 0x282828);
  Pictures(pics);
  state->CpuLevel = 1;
  ShowPicture(*state, "S888,0");  // 128 everywhere
  ShowPicture(*state, "B001,0");
  const Bitmap& screen = state->Layers.ScreenSurface;
  EXPECT_EQ(screen.At(200, 0)[0], 40);   // max(0, 128 - 255) + 40
  EXPECT_EQ(screen.At(400, 0)[0], 168);  // 128 - 0 + 40: the figure must be black outside
}

// Each figure column's value is its own x, so the screen shows exactly which columns survive. A
// centre of 50 with width 200 starts the figure at -50, so columns 50..199 land at x 0..149.
TEST_F(LayersTest, LeftFigureNearTheEdgeIsClippedNotWrapped) {
  std::vector<std::pair<std::string, Bitmap>> pics;
  Bitmap figure(200, 50), mask = Solid(200, 50, 0xFFFFFF);
  for (int x = 0; x < 200; ++x) std::fill(figure.At(x, 0), figure.At(x, 0) + 3, uint8_t(x));
  pics.push_back({"B010", figure});
  pics.push_back({"M010", mask});
  Pictures(pics);
  state->Vars.S(LeftFigureX) = 50;  // left edge at -50
  ShowPicture(*state, "S000,0");
  ShowPicture(*state, "B010,L,0");
  const Bitmap& screen = state->Layers.ScreenSurface;
  EXPECT_EQ(screen.At(0, 0)[0], Blend(0, 50, 255));
  EXPECT_EQ(screen.At(149, 0)[0], Blend(0, 199, 255));
  EXPECT_EQ(screen.At(150, 0)[0], 0);
  // The clipped part must not reappear at the far end of the row or on the next row.
  EXPECT_EQ(screen.At(799, 0)[0], 0);
  EXPECT_EQ(screen.At(799, 1)[0], 0);
}

// Space and comma both separate the arguments, and the side letter works in either case. With
// width 100, the left centre 200 covers x 150..249 and the right centre 600 covers 550..649. Left,
// right and both give FigureState 1, 2 and 3.
TEST_F(LayersTest, LeftRightCentreAndClearingOneSide) {
  std::vector<std::pair<std::string, Bitmap>> pics;
  AddFigure(pics, "001", 100, 100, 0x404040);
  AddFigure(pics, "002", 100, 100, 0x808080);
  Pictures(pics);
  ShowPicture(*state, "S000,0");
  ShowPicture(*state, "B001 L 0");
  ShowPicture(*state, "B002,r,0");
  EXPECT_EQ(state->Vars.S(FigureState), 3);
  const Bitmap& screen = state->Layers.ScreenSurface;
  EXPECT_EQ(screen.At(150, 10)[0], Blend(0, 64, 255));   // left figure: x 150..249
  EXPECT_EQ(screen.At(550, 10)[0], Blend(0, 128, 255));  // right figure: x 550..649
  EXPECT_EQ(state->Layers.CurrentRightFigureName, "B002");

  // A centre figure replaces both sides; this 100-wide one sits at 350..449, so 150 and 550 turn
  // black.
  ShowPicture(*state, "B001,0");
  EXPECT_EQ(state->Vars.S(FigureState), 4);
  EXPECT_EQ(screen.At(150, 10)[0], 0);
  EXPECT_EQ(screen.At(550, 10)[0], 0);

  ShowPicture(*state, "B001,L,0");
  ShowPicture(*state, "B002,R,0");
  // "0L" clears only the left side, leaving state 2 and the right figure drawn. "0" clears both
  // and also empties the right figure's name.
  ClearFigures(*state, "0L");
  EXPECT_EQ(state->Vars.S(FigureState), 2);
  EXPECT_EQ(screen.At(150, 10)[0], 0);
  EXPECT_EQ(screen.At(550, 10)[0], Blend(0, 128, 255));
  ClearFigures(*state, "0");
  EXPECT_EQ(state->Vars.S(FigureState), 0);
  EXPECT_EQ(state->Layers.CurrentRightFigureName, "");
}

// With an empty archive the left bit is never set, and the trace names the missing entry.
TEST_F(LayersTest, MissingFigureKeepsItsBitClearAndReports) {
  Pictures({});
  ShowPicture(*state, "B077,L,0");
  EXPECT_EQ(state->Vars.S(FigureState), 0);
  EXPECT_NE(TraceText().find("GRA:B077"), std::string::npos);
}

// Fill puts its low byte in the third, red byte, so this fill gives blue 90, green 60 and red 30.
// Effect 1 at level 8 halves each channel here, and at level 0 gives black. Effect 2 gives 15, 45,
// 60, the values ApplySepia gives below. Effect 3 gives 60 in all three channels, the mean of 90,
// 60 and 30.
TEST_F(LayersTest, ColourEffects) {
  struct Case {
    int effect, level;
    uint8_t b, g, r;  // of the pixel 90, 60, 30 (blue, green, red)
  } cases[] = {
      {0, 0, 90, 60, 30}, {1, 8, 45, 30, 15}, {1, 0, 0, 0, 0},
      {2, 0, 15, 45, 60}, {3, 0, 60, 60, 60},
  };
  for (const auto& c : cases) {
    state->Vars.S(ColourEffect) = c.effect;
    state->Vars.S(DarkenLevel) = c.level;
    state->Layers.BgSurface.Fill(uint32_t(30) | (60u << 8) | (90u << 16));
    UpdateScreen(*state, 0);
    const uint8_t* p = platform.WindowSurface().At(400, 300);
    EXPECT_EQ(p[0], c.b) << c.effect;
    EXPECT_EQ(p[1], c.g) << c.effect;
    EXPECT_EQ(p[2], c.r) << c.effect;
  }
}

// With the full-screen text layout, dim 8 is copied into ScreenBrightness. It halves the screen's
// 200 to 100, leaves the compose surface at 200, and makes the previous-screen copy equal the
// dimmed screen.
TEST_F(LayersTest, FullScreenTextLayoutDimsTheScreen) {
  state->Text.NovelLayout = true;
  state->Vars.S(NovelDim) = 8;
  state->Layers.BgSurface.Fill(0xC8C8C8);
  UpdateScreen(*state, 0);
  EXPECT_EQ(state->Vars.S(ScreenBrightness), 8);
  EXPECT_EQ(state->Layers.ScreenSurface.At(5, 5)[0], 100);
  EXPECT_EQ(state->Layers.ComposeSurface.At(5, 5)[0], 200);
  EXPECT_EQ(state->Layers.PrevScreenSurface, state->Layers.ScreenSurface);
}

// Without a transition number the screen surface is updated, but nothing is presented and the
// window keeps the old picture. Setting GMode to 1 sends the new picture to the window.
TEST_F(LayersTest, WithoutANumberTheWindowKeepsTheOldPictureUnlessFastPictures) {
  std::vector<std::pair<std::string, Bitmap>> pics;
  AddFigure(pics, "001", 100, 100, 0x808080);
  Pictures(pics);
  ShowPicture(*state, "S000,0");
  const Bitmap window = platform.WindowSurface();
  const int presents = platform.presents;
  ShowPicture(*state, "B001");
  EXPECT_EQ(platform.presents, presents);
  EXPECT_EQ(platform.WindowSurface(), window);
  EXPECT_NE(state->Layers.ScreenSurface, window);
  state->Settings.GMode = 1;
  ShowPicture(*state, "B001");
  EXPECT_EQ(platform.WindowSurface(), state->Layers.ScreenSurface);
}

// During SkipState 3 the background's name is recorded but BgSurface keeps its old pixels. The
// figure's bit is set without its pixels being loaded, while the window still matches the screen.
TEST_F(LayersTest, FastSkipRecordsBackgroundsAndStillUpdatesFigures) {
  std::vector<std::pair<std::string, Bitmap>> pics{{"A001", Solid(800, 600, 0x0000FF)}};
  AddFigure(pics, "001", 100, 100, 0x808080);
  Pictures(pics);
  state->SkipState = 3;
  const Bitmap bg = state->Layers.BgSurface;
  ShowPicture(*state, "A001,5");
  EXPECT_EQ(state->Layers.CurrentBgName, "A001");
  EXPECT_EQ(state->Layers.BgSurface, bg);
  ShowPicture(*state, "B001,L,7");
  EXPECT_EQ(state->Vars.S(FigureState), 1);
  EXPECT_EQ(state->Layers.LeftFigure.Width, 0);  // recorded, not loaded
  EXPECT_EQ(platform.WindowSurface(), state->Layers.ScreenSurface);
}

// The 96-pixel face covers x 22..117 and y 475..570 on the screen and the window. The compose
// surface stays black there, so a later composition would drop the face.
TEST_F(LayersTest, FacePictureGoesToWindowAndScreenOnly) {
  Pictures({{"C001", Solid(96, 96, 0x00FF00)}});
  ShowPicture(*state, "C001");
  EXPECT_EQ(state->Layers.ScreenSurface.At(22, 475)[1], 255);
  EXPECT_EQ(state->Layers.ScreenSurface.At(21, 475)[1], 0);
  EXPECT_EQ(platform.WindowSurface().At(117, 570)[1], 255);
  EXPECT_EQ(state->Layers.ComposeSurface.At(22, 475)[1], 0);
  EXPECT_EQ(state->Layers.CurrentFaceName, "C001");
}

// Of the source rectangle only x 0..3 is drawn at 100..103; x 104 stays untouched. The one cyan
// pixel at 1,1 is skipped. The part goes to the window alone and leaves ScreenSurface black.
TEST_F(LayersTest, PutPartLeavesOutCyanAndTheScreen) {
  Bitmap sheet = Solid(64, 64, 0x0000FF);
  sheet.At(1, 1)[0] = 255, sheet.At(1, 1)[1] = 255, sheet.At(1, 1)[2] = 0;  // cyan
  Pictures({{"P001", sheet}});
  LoadOverlaySheet(*state, "P001");
  PutPart(*state, {.X1 = 0, .Y1 = 0, .X2 = 4, .Y2 = 4, .X = 100, .Y = 50});
  EXPECT_EQ(platform.WindowSurface().At(100, 50)[2], 255);
  EXPECT_EQ(platform.WindowSurface().At(101, 51)[2], 0);  // cyan left out
  EXPECT_EQ(platform.WindowSurface().At(104, 50)[2], 0);
  EXPECT_EQ(state->Layers.ScreenSurface.At(100, 50)[2], 0);
}

// The fake clock advances exactly the 500 ticks given. ScriptRunning is still true afterwards, and
// the picture sits on the window at 30,40 with nothing at x 29.
TEST_F(LayersTest, ShowDirectWaitsItsTime) {
  Pictures({{"D001", Solid(10, 10, 0xFFFFFF)}});
  const uint32_t start = platform.Ticks();
  state->Script.ScriptRunning = true;
  ShowDirect(*state, "D001,500,30,40");
  EXPECT_EQ(platform.Ticks() - start, 500u);
  EXPECT_TRUE(state->Script.ScriptRunning);
  EXPECT_EQ(platform.WindowSurface().At(30, 40)[0], 255);
  EXPECT_EQ(platform.WindowSurface().At(29, 40)[0], 0);
}

// Every present is counted, giving 102 in all: one for the starting transition, 100 scroll steps
// and one final frame. GameMode is back to kModeScript afterwards.
TEST_F(LayersTest, ScrollPictureEndsOnTheFinalWindow) {
  Bitmap tall = Noise(800, 700, 3);
  Pictures({{"A010", tall}});
  int steps = 0;
  platform.onPresent = [&](uint32_t, const Bitmap&) { ++steps; };
  ScrollPicture(*state, "A010,0,10,0");
  // Direction 0 ends at the top of the picture.
  Bitmap top(800, 600);
  // Rows are stored one after another, so the first 800 * 600 pixels' bytes are the picture's top
  // 600 rows.
  std::copy(tall.Pixels.begin(), tall.Pixels.begin() + ptrdiff_t(top.Pixels.size()), top.Pixels.begin());
  EXPECT_EQ(state->Layers.ScreenSurface, top);
  EXPECT_EQ(platform.WindowSurface(), top);
  EXPECT_EQ(steps, 1 + 100 + 1);  // start transition, 100 steps, final
  EXPECT_EQ(state->GameMode, kModeScript);
}

// From blue 90, green 60, red 30 the fade ends on 15, 45, 60 in the window. The compose surface
// then holds the same sepia picture as the screen.
TEST_F(LayersTest, SepiaFadeEndsOnTheSepiaPicture) {
  state->Layers.ComposeSurface.Fill(uint32_t(30) | (60u << 8) | (90u << 16));
  ApplySepia(*state);
  const uint8_t* p = platform.WindowSurface().At(0, 0);
  EXPECT_EQ(p[0], 15);
  EXPECT_EQ(p[1], 45);
  EXPECT_EQ(p[2], 60);
  EXPECT_EQ(state->Layers.ComposeSurface, state->Layers.ScreenSurface);
}

}  // namespace
}  // namespace hotaru
