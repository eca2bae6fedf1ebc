// The staff roll, the ending scroll, animations and objects, played headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "graphics/png_io.h"
#include "resources/animation_format.h"
#include "resources/picture_codec.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

Bitmap Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Bitmap out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = out.At(x, y);
      p[0] = b, p[1] = g, p[2] = r;
    }
  return out;
}

class RollsTest : public ::testing::Test {
 protected:
  Bitmap Snap(const std::string& name) {
    auto png = DecodePng(ReadBytes(game.Path(name)));
    EXPECT_TRUE(png) << name;
    return png ? *png : Bitmap();
  }
  // Clock times of the roll commands, in order.
  static std::vector<std::pair<std::string, int>> RollCommands(const HeadlessRun& run) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& e : run.Events("roll")) out.emplace_back(e["command"], e["t"].get<int>());
    return out;
  }
  static int ModeTime(const HeadlessRun& run, int mode) {
    for (const auto& e : run.Events("mode"))
      if (e["mode"] == mode) return e["t"];
    return -1;
  }
  TestGame game;
};

// --- Staff roll ------------------------------------------------------------------------------

TEST_F(RollsTest, WaitCountsFromTheStartOfTheRoll) {
  game.AddScript("main", "*roll 1\n!V001=1\n+\n");
  game.AddScript("roll1",
                 "*wait 30\n*wait 50\n*pos 1,1\n*wait 60\n*wait 50\n*pos 2,2\n*end\n");
  game.Build();
  HeadlessRun run = game.Run("idle 20000\nstate @/s.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const int start = ModeTime(run, 3);
  const auto c = RollCommands(run);
  ASSERT_EQ(c.size(), 7u);
  // Issued 3 s in, "wait 50" pauses about 2 s more; issued 6 s in, not at all.
  EXPECT_NEAR(c[1].second - start, 3000, 140);
  EXPECT_NEAR(c[2].second - c[1].second, 2000, 140);
  EXPECT_NEAR(c[4].second - start, 6000, 140);
  EXPECT_LE(c[5].second - c[4].second, 40);
  auto s = game.State("s.json");
  EXPECT_EQ(s["GameMode"], 0);
  EXPECT_EQ(s["ScriptName"], "main");
  EXPECT_EQ(s["V"][1], 1);  // the story went on after the roll's end
  EXPECT_EQ(s["RollPanel"], nlohmann::json::array({0, 0}));
}

TEST_F(RollsTest, EveryLayoutTakesItsStepsAtItsFramePace) {
  // Layouts 2 to 4 run a fixed number of steps: the time from put to era and from era to the
  // next command is steps x frame.
  game.AddScript("main", "*roll 2\n+\n");
  game.AddScript("roll2",
                 "*type 2\nABC\n*put\n*era\n*type 3\nABC\n*put\n*era\n*type 4\nABC\n*put\n*era\n"
                 "*type 1\nABC\n*put\n*era\n*type 5\nABC\n*put\n*era\n*end\n");
  game.Build();
  HeadlessRun run = game.Run("idle 60000\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto c = RollCommands(run);
  ASSERT_EQ(c.size(), 16u);
  const struct {
    size_t at;  // index of the put or era
    const char* what;
    int ms;
  } cases[] = {
      {1, "put", 80 * 60},  {2, "era", 81 * 60},  {4, "put", 24 * 60}, {5, "era", 96 * 60},
      {7, "put", 32 * 40},  {8, "era", 32 * 40},
      // Three characters in slots 0-2: layout 1 draws at k = 2..12 (11 steps) both ways, layout 5
      // at k = 2..14 (13 steps) coming in and k = 14..1 going out.
      {10, "put", 11 * 60}, {11, "era", 12 * 60}, {13, "put", 13 * 60}, {14, "era", 14 * 60},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(c[k.at].first, k.what) << k.at;
    EXPECT_NEAR(c[k.at + 1].second - c[k.at].second, k.ms, 70) << k.what << " at " << k.at;
  }
}

TEST_F(RollsTest, ALongLineInLayoutOneSpillsIntoTheNextLineAndAClickEndsTheRoll) {
  // 13 characters: the 13th takes slot 12, the first cell of the second line.
  game.AddScript("main", "*roll 3\n!V002=5\n+\n");
  game.AddScript("roll3",
                 "*gra S000 0\n*pos 100,100\n"
                 "ＡＢＣＤＥＦＧＨＩＪＫＬＭ\n*put\n*click\n");
  game.Build();
  HeadlessRun run = game.Run(
      "idle\nstate @/wait.json\nsnap @/panel.png\nclick 400 300\nidle\nstate @/after.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto wait = game.State("wait.json");
  EXPECT_EQ(wait["GameMode"], 3);
  EXPECT_EQ(wait["ClickWait"], 1);
  EXPECT_EQ(wait["RollLayout"], 1);
  EXPECT_EQ(wait["RollPanel"], nlohmann::json::array({100, 100}));
  Bitmap shot = Snap("panel.png");
  auto lit = [&](int cellX, int cellY) {
    int n = 0;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) n += shot.At(100 + 24 * cellX + x, 100 + 24 * cellY + y)[0] > 0;
    return n;
  };
  EXPECT_GT(lit(0, 0), 20);
  EXPECT_GT(lit(11, 0), 20);
  EXPECT_GT(lit(0, 1), 20);  // the spilled character
  EXPECT_EQ(lit(2, 1), 0);
  auto after = game.State("after.json");
  EXPECT_EQ(after["GameMode"], 0);
  EXPECT_EQ(after["ClickWait"], 5);  // the click ended the roll; the story's own wait follows
  EXPECT_EQ(after["V"][2], 5);
}

TEST_F(RollsTest, TheFadeAndTheShadowFollowTheirFormulas) {
  // The same text over black gives the text itself (t & 248); over grey 128 the panel is
  // min(255, max(0, 128 - (t' & g) / 2) + (t & g)), t' the text 4 pixels up and left.
  auto roll = [](const char* bg) {
    return std::string("*gra ") + bg + " 0\n*type 4\n*pos 200,150\n光の花\nあいうえお\n*put\n*click\n";
  };
  game.AddScript("main", "*roll 4\n+\n");
  game.AddScript("roll4", roll("S000"));
  game.Build();
  ASSERT_EQ(game.Run("idle\nsnap @/text.png\n").exitCode, 0);
  const Bitmap text = Snap("text.png");

  TestGame grey;
  grey.AddScript("main", "*roll 4\n+\n");
  grey.AddScript("roll4", roll("S888"));
  grey.Build();
  HeadlessRun run = grey.Run("wait 500\nsnap @/mid.png\nidle\nsnap @/end.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto load = [&](const std::string& name) { return *DecodePng(ReadBytes(grey.Path(name))); };
  const Bitmap mid = load("mid.png"), end = load("end.png");

  auto t = [&](int c, int r, int g) {
    if (c < 0 || r < 0 || c >= 288 || r >= 192) return 0;
    return text.At(200 + c, 150 + r)[0] & g;
  };
  auto expected = [&](int c, int r, int g) {
    return std::min(255, std::max(0, 128 - t(c - 4, r - 4, g) / 2) + t(c, r, g));
  };
  auto matches = [&](const Bitmap& shot, int g) {
    for (int r = 0; r < 200; ++r)
      for (int c = 0; c < 296; ++c)
        if (shot.At(200 + c, 150 + r)[1] != expected(c, r, g)) return false;
    return true;
  };
  EXPECT_TRUE(matches(end, 248));
  std::optional<int> midLevel;
  for (int g = 8; g < 248; g += 8)
    if (matches(mid, g)) midLevel = g;
  ASSERT_TRUE(midLevel) << "the mid-fade panel matches no grey level";
  // Not vacuous: there is text, and shadow darker than the background.
  int textPixels = 0, shadowPixels = 0;
  for (int r = 0; r < 200; ++r)
    for (int c = 0; c < 296; ++c) {
      textPixels += t(c, r, 248) > 0;
      shadowPixels += end.At(200 + c, 150 + r)[1] < 128;
    }
  EXPECT_GT(textPixels, 100);
  EXPECT_GT(shadowPixels, 20);
}

// --- Ending scroll ---------------------------------------------------------------------------

class EndingScrollTest : public RollsTest {
 protected:
  void SetUp() override {
    std::string list;
    for (int i = 0; i < 30; ++i) list += "LINE " + std::to_string(i) + "\n";
    game.AddDefinition("sroll", list + "}\nNOT SHOWN\n");
    // Pictures 0, 1 and 2 in red, green and blue.
    game.AddPicture("A003010", Solid(100, 100, 0, 0, 255));
    game.AddPicture("A003020", Solid(100, 100, 0, 255, 0));
    game.AddPicture("A003030", Solid(100, 100, 255, 0, 0));
  }
};

TEST_F(EndingScrollTest, ThirtyLinesScrollToRow479WithPicturesZeroAndOne) {
  game.AddScript("main", "*sroll\n!V003=1\n+\n");
  game.Build();
  HeadlessRun run = game.Run(
      "wait 8000\nstate @/early.json\nsnap @/early.png\nwait 12000\nsnap @/late.png\n"
      "idle 60000\nstate @/after.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto early = game.State("early.json");
  EXPECT_EQ(early["GameMode"], 5);
  EXPECT_NEAR(early["ScrollY"].get<int>(), 8000 / 52, 4);
  EXPECT_EQ(Snap("early.png").At(350, 50)[2], 255);  // picture 0
  const Bitmap late = Snap("late.png");
  EXPECT_EQ(late.At(350, 50)[1], 255);  // picture 1 from row 312 on
  EXPECT_EQ(late.At(350, 50)[0], 0);

  auto ends = run.Events("sroll");
  ASSERT_FALSE(ends.empty());
  EXPECT_EQ(ends.back()["lastRow"], 479);
  EXPECT_EQ(ends.back()["picture"], 1);
  // 480 rows at 52 ms, then 2.5 s and 3 s.
  const int start = ModeTime(run, 5);
  int back = -1;
  for (const auto& e : run.Events("mode"))
    if (e["mode"] == 0 && e["t"].get<int>() > start) back = e["t"];
  EXPECT_NEAR(back - start, 480 * 52 + 5500, 200);
  auto after = game.State("after.json");
  EXPECT_EQ(after["V"][3], 1);
  EXPECT_EQ(after["CurrentMusicTrack"], 0);
}

TEST_F(EndingScrollTest, AClickEndsItOnlyOnceTheGameIsCleared) {
  for (bool cleared : {false, true}) {
    TestGame g;
    std::string list;
    for (int i = 0; i < 60; ++i) list += "L\n";
    g.AddDefinition("sroll", list + "}\n");
    g.AddScript("main", std::string(cleared ? "!E999=1\n" : "") + "*sroll\n+\n");
    g.Build();
    HeadlessRun run = g.Run("wait 3000\nclick 400 300\nidle 90000\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto ends = run.Events("sroll");
    ASSERT_FALSE(ends.empty());
    const int rows = ends.back()["lastRow"];
    if (cleared)
      EXPECT_NEAR(rows, 3000 / 52, 3);
    else
      EXPECT_EQ(rows, 60 * 24 - 241);
  }
}

// --- Animations ------------------------------------------------------------------------------

// Key frames of solid colours: frame i has blue 20 i; the last one is white.
AnimationSource Colours(int frames, int period) {
  AnimationSource source;
  source.PeriodMs = period;
  for (int i = 0; i < frames; ++i) {
    const uint8_t v = i == frames - 1 ? 255 : uint8_t(20 * i);
    source.Frames.push_back({AnimationFrameKind::Key, 0, 0,
                             EncodeJpeg(Solid(64, 48, v, i == frames - 1 ? 255 : 0, 0), 95)});
  }
  return source;
}

std::vector<int> DrawnFrames(const HeadlessRun& run) {
  std::vector<int> out;
  for (const auto& e : run.Events("anim"))
    if (e["action"] == "frame") out.push_back(e["frame"]);
  return out;
}

TEST_F(RollsTest, ASlowMachineDropsFramesAndKeepsTheClock) {
  // Every window update costs 250 ms: frame 0 is 250 ms late at period 100, so f moves by 3
  // and the clock sleeps 50 ms to frame 3's time.
  game.AddEntry("mg_anim.mbl", "SLOW", BuildAnimation(Colours(10, 100)).Entry);
  game.AddScript("main", "*anim SLOW,10,20,0\n!V004=1\n+\n");
  game.Build();
  HeadlessRun run = game.Run("idle 30000\nstate @/s.json\n", {"--frame-cost", "250"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(DrawnFrames(run), (std::vector<int>{0, 3, 6, 9}));
  std::vector<int> times, drops;
  for (const auto& e : run.Events("anim")) {
    if (e["action"] == "frame") times.push_back(e["t"]);
    if (e["action"] == "drop") drops.push_back(e["dropped"]);
  }
  EXPECT_EQ(drops, (std::vector<int>{2, 2, 2, 2}));
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], 300);
  auto s = game.State("s.json");
  EXPECT_EQ(s["AnimName"], "SLOW");
  EXPECT_EQ(s["AnimDropped"], 8);
  EXPECT_EQ(s["V"][4], 1);
}

TEST_F(RollsTest, AClickEndsOnlyASkippableAnimationAndTheLastFrameStays) {
  for (int skippable : {1, 0}) {
    TestGame g;
    g.AddEntry("mg_anim.mbl", "FADE", BuildAnimation(Colours(20, 100)).Entry);
    g.AddScript("main", "*anim FADE,300,200," + std::to_string(skippable) + "\n+\n");
    g.Build();
    HeadlessRun run = g.Run("wait 500\nclick 10 10\nidle\nstate @/s.json\nsnap @/s.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto s = g.State("s.json");
    const auto frames = DrawnFrames(run);
    ASSERT_FALSE(frames.empty());
    if (skippable) {
      EXPECT_EQ(s["S"][40], 1);
      EXPECT_LT(frames.back(), 10);
      EXPECT_EQ(run.Events("anim").size(), frames.size() + 3);  // start, skipped, end
    } else {
      EXPECT_EQ(s["S"][40], 0);
      EXPECT_EQ(frames.back(), 19);
    }
    // The last frame (white) on the window and, through a repaint, on the screen surface.
    const Bitmap shot = *DecodePng(ReadBytes(g.Path("s.png")));
    EXPECT_GE(shot.At(330, 220)[0], 250);
    EXPECT_GE(shot.At(330, 220)[1], 250);
  }
}

TEST_F(RollsTest, HostileAnimationsAreRefusedAndTheStoryGoesOn) {
  AnimationSource good = Colours(3, 100);
  Bytes zeroPeriod = BuildAnimation(good).Entry;
  WriteU32(zeroPeriod.data() + 4, 0);
  Bytes pastEnd = BuildAnimation(good).Entry;
  WriteU32(pastEnd.data(), 100000);
  Bytes damaged = BuildAnimation(good).Entry;
  const uint32_t second = ReadU32(damaged.data() + 24 + 6 * 3 + 4);
  damaged[second + 200] ^= 0xFF;  // the second frame's picture data
  damaged[second + 201] ^= 0x5A;
  game.AddEntry("mg_anim.mbl", "ZERO", zeroPeriod);
  game.AddEntry("mg_anim.mbl", "PAST", pastEnd);
  game.AddEntry("mg_anim.mbl", "HURT", damaged);
  game.AddScript("main", "*anim ZERO,0,0,0\n*anim PAST,0,0,0\n*anim NONE,0,0,0\n"
                         "*anim HURT,0,0,0\n!V005=1\n+\n");
  game.Build();
  HeadlessRun run = game.Run("idle\nstate @/s.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> actions;
  for (const auto& e : run.Events("anim"))
    if (e["action"] != "frame") actions.push_back(e["name"].get<std::string>() + " " +
                                                  e["action"].get<std::string>());
  EXPECT_EQ(actions, (std::vector<std::string>{"ZERO refused", "PAST refused", "NONE refused",
                                               "HURT start", "HURT end"}));
  EXPECT_EQ(game.State("s.json")["V"][5], 1);
}

// --- Objects ---------------------------------------------------------------------------------

TEST_F(RollsTest, SetDrawsUntilARepaintFixStaysAndTheFrameBufferComposes) {
  // A 40x40 object: image blue 200 over a mask of 255 on the left half, 128 on the right half.
  Bitmap sprite(40, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = sprite.At(x, y);
      if (y < 40)
        p[0] = 200, p[1] = 10, p[2] = 0;
      else
        p[0] = p[1] = p[2] = x < 20 ? 255 : 128;
    }
  game.AddPicture("O001", sprite);
  game.AddScript("main",
                 "*gra S444 0\n*obj_load 0,O001\n*obj_set 0,100,100\n*obj_set 0,300,100\n"
                 "*obj_fix 0,500,100\n+\n"
                 "*obj_b_make\n*obj_b_reset\n*obj_b_set 0,20,300\n*obj_b_set 0,40,300\n+\n"
                 "*obj_b_show\n*obj_del 0\n*obj_b_end\n+\n");
  game.Build();
  HeadlessRun run = game.Run(
      "idle\nsnap @/set.png\nstate @/set.json\nrepaint\nsnap @/fix.png\nclick 1 1\nidle\n"
      "snap @/before.png\nstate @/buffer.json\nclick 1 1\nidle\nsnap @/shown.png\n"
      "state @/end.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const int bg = 0x40;
  auto full = [](int s) { return (s * 255) >> 8; };                  // mask 255
  auto half = [&](int d, int s) { return (d * 127 + s * 128) >> 8; };  // mask 128
  const Bitmap set = Snap("set.png");
  for (int x : {100, 300, 500}) {
    EXPECT_EQ(set.At(x + 5, 110)[0], full(200)) << x;
    EXPECT_EQ(set.At(x + 30, 110)[0], half(bg, 200)) << x;
    EXPECT_EQ(set.At(x + 30, 110)[1], half(bg, 10)) << x;
  }
  auto s = game.State("set.json");
  EXPECT_EQ(s["Objects"], nlohmann::json::parse(R"([{"slot":0,"width":40,"height":40}])"));
  EXPECT_EQ(s["FrameBuffer"], false);

  const Bitmap fix = Snap("fix.png");
  EXPECT_EQ(fix.At(105, 110)[0], bg);  // a repaint takes the set copies away
  EXPECT_EQ(fix.At(305, 110)[0], bg);
  EXPECT_EQ(fix.At(505, 110)[0], full(200));  // the fixed one is on the screen surface

  // b_set composes into the buffer only: the window changes at b_show. The second copy lies
  // over the first, so its right half blends over the first one's left half.
  EXPECT_EQ(Snap("before.png").At(25, 310)[0], bg);
  EXPECT_EQ(game.State("buffer.json")["FrameBuffer"], true);
  const Bitmap shown = Snap("shown.png");
  EXPECT_EQ(shown.At(25, 310)[0], full(200));
  EXPECT_EQ(shown.At(70, 310)[0], half(bg, 200));
  EXPECT_EQ(shown.At(45, 310)[0], full(200));
  EXPECT_EQ(shown.At(505, 110)[0], full(200));  // the buffer began as the screen
  auto end = game.State("end.json");
  EXPECT_TRUE(end["Objects"].empty());
  EXPECT_EQ(end["FrameBuffer"], false);
}

}  // namespace
}  // namespace hotaru::test
