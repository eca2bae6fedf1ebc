// The player plays small games headless: choices, hot areas, switch, skip and auto, the window
// buttons, the backlog and the tool bar, through the input file's commands.
#include <gtest/gtest.h>

#include <string>

#include "graphics/png_io.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

// A list picture for n lines (image and mask halves).
Bitmap ListPicture(int lines) {
  // Height is 18 rows, 30 per line and 12 more, so three lines make 120 rows; the left 420 columns
  // are one colour, the right 420 grey 200.
  Bitmap b(840, 18 + 30 * lines + 12);
  for (int y = 0; y < b.Height; ++y)
    for (int x = 0; x < b.Width; ++x) {
      uint8_t* p = b.At(x, y);
      if (x < 420)
        p[0] = 0x60, p[1] = 0x20, p[2] = 0x10;
      else
        p[0] = p[1] = p[2] = 200;
    }
  return b;
}

class PlayE2eTest : public ::testing::Test {
 protected:
  // Reads the state file the run wrote through a state @/name command.
  nlohmann::json S(const std::string& name) { return game.State(name); }
  // An event without msg is read as empty, so it matches no non-empty text.
  static int TraceCount(const HeadlessRun& run, const std::string& text) {
    int n = 0;
    for (const auto& e : run.Events("trace"))
      if (e.value("msg", "").find(text) != std::string::npos) ++n;
    return n;
  }
  TestGame game;
};

TEST_F(PlayE2eTest, APickRunsItsBranchAndSkipsTheOthers) {
  game.AddScript("main",
                 "*select\n{行く\n!V001=1\n行った\n\\\n{やめる\n!V001=2\nやめた\n\\\n{待つ\n"
                 "!V001=3\n\\\n}\n!V002=V001+10\nおわり\n\\\n");
  game.AddPicture("SW3", ListPicture(3));
  game.Build();
  // y 190 hovers the second choice (HoveredChoice counts from 1), y 100 hovers none, and the click
  // at 190 picks やめる.
  HeadlessRun run = game.Run(
      "idle\nstate @/offer.json\nmove 400 190\nstate @/hover.json\nmove 400 100\n"
      "state @/off.json\nwait 400\nclick 400 190\nidle\nstate @/branch.json\nclick 300 300\nidle\n"
      "state @/after.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto offer = S("offer.json");
  EXPECT_EQ(offer["InteractionKind"], 1);
  EXPECT_EQ(offer["Choices"], nlohmann::json({"行く", "やめる", "待つ"}));
  EXPECT_EQ(S("hover.json")["HoveredChoice"], 2);
  EXPECT_EQ(S("off.json")["HoveredChoice"], 0);
  auto branch = S("branch.json");
  EXPECT_EQ(branch["InteractionKind"], 0);
  // Only the picked branch ran, so V001 is 2, and the run waits at that branch's page break.
  EXPECT_EQ(branch["V"][1], 2);
  EXPECT_EQ(branch["ClickWait"], 1);
  auto after = S("after.json");
  EXPECT_EQ(after["V"][1], 2);
  // Past the closing brace the story skips the other branches: V002 = 2 + 10 = 12.
  EXPECT_EQ(after["V"][2], 12);
  EXPECT_EQ(TraceCount(run, "GRA:SW3"), 0);
}

TEST_F(PlayE2eTest, AClickWithinTenPassesOfTheLastDoesNotPick) {
  game.AddScript("main", "まえ\n\\\n*select\n{一\n!V001=1\n\\\n{二\n!V001=2\n\\\n}\n");
  game.Build();
  // The first click ends the page wait; the second, sent straight after, comes within ten passes
  // and leaves the choice open; after wait 400 the same click picks 一.
  HeadlessRun run = game.Run(
      "idle\nclick 300 300\nidle\nclick 400 160\nstate @/early.json\nwait 400\nclick 400 160\n"
      "idle\nstate @/late.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("early.json")["InteractionKind"], 1);
  auto late = S("late.json");
  EXPECT_EQ(late["InteractionKind"], 0);
  EXPECT_EQ(late["V"][1], 1);
}

TEST_F(PlayE2eTest, NameSlotChoiceAndTheThirtyThirdLineLeftOut) {
  std::string source = "*string 3 太郎\n*select\n{$3\n!V001=99\n\\\n";
  // Slot 3 gives the first choice and c2 to c33 make 33 in all; only 32 are offered, ending at
  // c32.
  for (int i = 2; i <= 33; ++i)
    source += "{c" + std::to_string(i) + "\n!V001=" + std::to_string(i) + "\n\\\n";
  source += "}\n";
  game.AddScript("main", source);
  game.Build();
  HeadlessRun run = game.Run("idle\nstate @/s.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto s = S("s.json");
  ASSERT_EQ(s["Choices"].size(), 32u);
  EXPECT_EQ(s["Choices"][0], "太郎");
  EXPECT_EQ(s["Choices"][31], "c32");
}

TEST_F(PlayE2eTest, HotAreasPickWithTheRightButtonOrLeaveThroughTheCancelLabel) {
  // 150,150 falls within door's numbers and 350,350 within box's, while 650,100 is in neither.
  game.AddDefinition("map", ":ROOM\n2\ndoor,100,100,200,200\n#box,300,300,400,400,0,0,20,20\n");
  Bitmap sheet(800, 600);
  sheet.Fill(0x00FF00);
  game.AddPicture("P001", sheet);
  game.AddScript(
      "main",
      "*partsload P001\n*clickmap ROOM,back\n{*door\n!V001=1\n\\\n{#box\n!V001=2\n\\\n}\n"
      "*go done\n:back\n!V001=7\n\\\n:done\n*clickmap ROOM\n{*door\n!V002=1\n\\\n"
      "{#box\n!V002=2\n\\\n}\n");
  game.Build();
  // A right click outside the areas takes the cancel label back; the later clickmap has none, so
  // the same right click does nothing, and a right click inside box picks it.
  HeadlessRun run = game.Run(
      "idle\nmove 150 150\nsnap @/lit.png\nstate @/hover.json\nclick 650 100 right\nidle\n"
      "state @/cancel.json\nclick 650 100\nidle\nclick 650 100 right\nstate @/nothing.json\n"
      "click 350 350 right\nidle\nstate @/picked.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("hover.json")["HoveredChoice"], 1);
  EXPECT_EQ(S("hover.json")["CancelLabel"], "back");
  auto cancel = S("cancel.json");
  EXPECT_EQ(cancel["InteractionKind"], 0);
  EXPECT_EQ(cancel["V"][1], 7);
  auto nothing = S("nothing.json");
  EXPECT_EQ(nothing["InteractionKind"], 4);
  EXPECT_EQ(nothing["GameMode"], 0);
  auto picked = S("picked.json");
  EXPECT_EQ(picked["InteractionKind"], 0);
  EXPECT_EQ(picked["V"][2], 2);
}

TEST_F(PlayE2eTest, SwitchTakesItsCaseWithoutAsking) {
  game.AddScript(
      "main",
      "!V001=2\n*switch w\n{:w(V001=1)\n!V002=1\n{:w(V001=2)\n!V002=2\n{:w\n!V002=3\n}:w\n"
      "*switch\n{(V001=5)\n!V003=5\n{\n!V003=6\n}\nおわり\n\\\n");
  game.Build();
  HeadlessRun run = game.Run("idle\nstate @/s.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto s = S("s.json");
  // The labelled switch takes the case whose V001=2 holds; in the second, V001=5 fails and the
  // case without a condition runs.
  EXPECT_EQ(s["V"][2], 2);
  EXPECT_EQ(s["V"][3], 6);
}

// Many pages to skip through.
std::string LongStory(int pages) {
  std::string s;
  for (int i = 0; i < pages; ++i) s += "ページ" + std::to_string(i) + "\n\\\n";
  return s;
}

TEST_F(PlayE2eTest, ShiftWithSkipModeTwoSkipsInStateOneTheButtonInStateThree) {
  game.AddSetting("SkipMode = 2");
  game.AddScript("main", LongStory(400));
  game.Build();
  // Shift held for 300 ms skips and releasing it stops; the button at 756,486 instead gives
  // SkipState 3 and lights button 0, and a click in the text area ends that skip.
  HeadlessRun run = game.Run(
      "idle\nkey Shift down\nstate @/held.json\nwait 300\nkey Shift up\nstate @/up.json\n"
      "click 756 486\nstate @/button.json\nwait 300\nclick 300 300\nstate @/clicked.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("held.json")["SkipState"], 1);
  EXPECT_EQ(S("up.json")["SkipState"], 0);
  EXPECT_GT(S("up.json")["ScriptPos"].get<int>(), 0);
  EXPECT_EQ(S("button.json")["SkipState"], 3);
  EXPECT_EQ(S("button.json")["ButtonStates"][0], 1);
  EXPECT_EQ(S("clicked.json")["SkipState"], 0);
}

TEST_F(PlayE2eTest, AutoSpeedSetOnTheIndicatorAndRestartingAtThree) {
  game.AddScript("main", LongStory(50));
  game.Build();
  // Control starts auto at 5; clicks at x 715 and 745 on the indicator set 7 and 10; Control stops
  // it, and starting again gives 3, not the 10 last set.
  HeadlessRun run = game.Run(
      "idle\nkey Control\nstate @/on.json\nclick 715 440\nstate @/7.json\nclick 745 440\n"
      "state @/10.json\nkey Control\nstate @/off.json\nkey Control\nstate @/again.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("on.json")["AutoLevel"], 5);
  EXPECT_EQ(S("7.json")["AutoLevel"], 7);
  EXPECT_EQ(S("10.json")["AutoLevel"], 10);
  EXPECT_EQ(S("off.json")["AutoLevel"], 0);
  EXPECT_EQ(S("again.json")["AutoLevel"], 3);
}

TEST_F(PlayE2eTest, QuickSaveNeverLightsWithSaveEnableOne) {
  game.AddScript("main", "!S000=1\nいち\n\\\nに\n\\\n");
  game.Build();
  // Hovering and pressing quick save at 707,514 leave its state 0, and ToolbarEnabled lists its
  // third entry false; quick load at 707,538 lights on hover, asks with PromptKind 1, and the
  // click at 320,200 answers.
  HeadlessRun run = game.Run(
      "idle\nmove 707 514\nstate @/save.json\npress 707 514\nstate @/pressed.json\n"
      "release 707 514\nmove 707 538\nstate @/load.json\nclick 707 538\nstate @/prompt.json\n"
      "click 320 200\nstate @/answered.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("save.json")["ButtonStates"][3], 0);
  EXPECT_EQ(S("pressed.json")["ButtonStates"][3], 0);
  EXPECT_EQ(S("save.json")["ToolbarEnabled"], nlohmann::json({true, true, false, true}));
  EXPECT_EQ(S("load.json")["ButtonStates"][4], 2);
  EXPECT_EQ(S("prompt.json")["PromptKind"], 1);
  EXPECT_EQ(S("answered.json")["PromptKind"], 0);
  EXPECT_EQ(TraceCount(run, "quick save"), 0);
  EXPECT_EQ(TraceCount(run, "save 21: no file"), 1);  // the quick load acted; no slot to load
}

TEST_F(PlayE2eTest, BacklogKeepsTwoHundredLinesAndRefusesTheFortyFifthScroll) {
  std::string source = "[delay 0]L1\n";
  for (int i = 2; i <= 205; ++i) source.append("L").append(std::to_string(i)).append("\n");
  source += "\\\n";
  game.AddScript("main", source);
  game.Build();
  // The page holds L1 to L205 on separate lines and one wait; BackSpace opens the backlog on it.
  std::string input = "idle\nstate @/full.json\nkey BackSpace\n";
  // 44 clicks on the up arrow at 464,36 reach scroll 176; the 45th leaves it there, so 176 is the
  // furthest scroll.
  for (int i = 0; i < 44; ++i) input += "click 464 36\n";
  input += "state @/44.json\nclick 464 36\nstate @/45.json\n";
  // Return, Escape and space leave the backlog open and the page wait in place; a right click
  // closes it, the wheel opens it again and BackSpace closes it.
  input +=
      "key Return\nkey Escape\nkey space\nstate @/keys.json\nclick 300 300 right\n"
      "state @/closed.json\nwheel 1\nstate @/wheel.json\nkey BackSpace\nstate @/bs.json\n";
  HeadlessRun run = game.Run(input);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto full = S("full.json");
  EXPECT_EQ(full["BacklogCount"], 200);
  // 205 line ends and the empty line the wait closes: the six oldest are gone.
  EXPECT_EQ(full["Backlog"][0], "L7");
  EXPECT_EQ(full["Backlog"][198], "L205");
  EXPECT_EQ(full["Backlog"][199], "");
  EXPECT_EQ(S("44.json")["BacklogScroll"], 176);
  EXPECT_EQ(S("45.json")["BacklogScroll"], 176);
  auto keys = S("keys.json");
  EXPECT_TRUE(keys["BacklogOpen"].get<bool>());
  EXPECT_EQ(keys["GameMode"], 0);
  EXPECT_EQ(keys["ClickWait"], 1);
  EXPECT_FALSE(S("closed.json")["BacklogOpen"].get<bool>());
  EXPECT_TRUE(S("wheel.json")["BacklogOpen"].get<bool>());
  EXPECT_FALSE(S("bs.json")["BacklogOpen"].get<bool>());
}

TEST_F(PlayE2eTest, ButtonsDuringAChoice) {
  game.AddScript("main", "ことば\n\\\n*select\n{一\n\\\n{二\n\\\n}\n");
  game.Build();
  // Each button click follows wait 400, the gap that let a repeated click pick above; during the
  // choice the hide button and quick load change nothing, while skip, auto and the backlog button
  // still act.
  HeadlessRun run = game.Run(
      "idle\nclick 300 300\nidle\nwait 400\nclick 787 598\nstate @/hide.json\nwait 400\n"
      "click 707 538\nstate @/load.json\nwait 400\nclick 756 486\nstate @/skip.json\nwait 400\n"
      "click 756 486\nwait 400\nclick 697 486\nstate @/auto.json\nwait 400\nclick 697 486\n"
      "wait 400\nclick 644 486\nstate @/backlog.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("hide.json")["GameMode"], 0);
  EXPECT_EQ(S("load.json")["PromptKind"], 0);
  EXPECT_EQ(S("skip.json")["SkipState"], 1);
  EXPECT_EQ(S("auto.json")["AutoLevel"], 5);
  auto backlog = S("backlog.json");
  EXPECT_TRUE(backlog["BacklogOpen"].get<bool>());
  // The backlog opens over the choice, which stays offered.
  EXPECT_EQ(backlog["InteractionKind"], 1);
}

TEST_F(PlayE2eTest, BackToTheTitleThroughTheMenuAndThePrompt) {
  game.AddScript("main", "ほんぺん\n\\\n");
  game.AddScript("main2", "!V009=9\nタイトル\n\\\n");
  game.Build();
  // toolbar quit opens the menu, menu title asks with PromptKind 3, and the click at 320,200
  // answers; the story then runs main2, whose V009 shows its first line ran.
  HeadlessRun run = game.Run(
      "idle\ntoolbar quit\nstate @/menu.json\nmenu title\nstate @/prompt.json\nmove 320 200\n"
      "click 320 200\nidle\nstate @/title.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(S("menu.json")["MenuOpen"].get<bool>());
  EXPECT_EQ(S("prompt.json")["PromptKind"], 3);
  auto title = S("title.json");
  EXPECT_EQ(title["ScriptName"], "main2");
  EXPECT_EQ(title["V"][9], 9);
}

TEST_F(PlayE2eTest, ControllerButtonsActThroughTheSameActions) {
  game.AddScript("main", "いち\n\\\nに\n\\\nさん\n\\\n");
  game.Build();
  // start toggles auto, y opens and b closes the backlog, x hides the window, and the left
  // shoulder skips only while held.
  HeadlessRun run = game.Run(
      "idle\npad start\nstate @/auto.json\npad start\npad y\nstate @/backlog.json\npad b\n"
      "state @/closed.json\npad x\nstate @/hidden.json\npad x\npad leftshoulder down\n"
      "state @/skip.json\npad leftshoulder up\nstate @/noskip.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("auto.json")["AutoLevel"], 5);
  EXPECT_TRUE(S("backlog.json")["BacklogOpen"].get<bool>());
  EXPECT_FALSE(S("closed.json")["BacklogOpen"].get<bool>());
  EXPECT_EQ(S("hidden.json")["GameMode"], 1);
  EXPECT_EQ(S("skip.json")["SkipState"], 1);
  EXPECT_EQ(S("noskip.json")["SkipState"], 0);
}

TEST_F(PlayE2eTest, TheSaveCaptionIsBlueWhileAutoModeIsOn) {
  game.AddScript("main", "いち\n\\\nに\n\\\n");
  game.Build();
  HeadlessRun run = game.Run(
      "idle\nsnap @/off.png toolbar\nkey Control\nsnap @/on.png toolbar\nkey Control\n"
      "snap @/again.png toolbar\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The toolbar snapshots are compared as encoded bytes: auto on changes the caption, and auto off
  // restores the first picture exactly.
  const std::string off = ReadFile(game.Path("off.png")), on = ReadFile(game.Path("on.png"));
  EXPECT_NE(off, on);
  EXPECT_EQ(off, ReadFile(game.Path("again.png")));
}

// The window list and the backlog panel as the player sees them, checked against the blend and
// darkening formulas at pixels no text reaches.
TEST_F(PlayE2eTest, SnapshotsOfTheWindowListAndTheBacklogPanel) {
  // Two lines make 18 + 60 + 12 = 90 rows; the mask half varies with x and y so the sampled pixels
  // blend at different weights.
  Bitmap list(840, 18 + 30 * 2 + 12);
  for (int y = 0; y < list.Height; ++y)
    for (int x = 0; x < 840; ++x) {
      uint8_t* p = list.At(x, y);
      if (x < 420)
        p[0] = 0x10, p[1] = 0x90, p[2] = 0xF0;
      else
        p[0] = p[1] = p[2] = uint8_t(((x - 420) * 3 + y * 2) & 255);
    }
  // The left 32 columns are the arrows' image, grey 0xE0; the right 32 their mask, the up arrow in
  // rows from 0 and the down arrow in rows from 64.
  Bitmap arrows(64, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = arrows.At(x, y);
      p[0] = p[1] = p[2] = x < 32 ? 0xE0 : uint8_t(x * 3 + y);
    }
  game.AddPicture("SW2", list);
  game.AddPicture("BACKLOG", arrows);
  // Background "S" + blue, green, red letters: 0x80, 0xC0, 0xE0.
  game.AddScript("main", "*gra S8ce 0\nまえ\n\\\n*select\n{一\n\\\n{二\n\\\n}\n");
  game.Build();
  // The click ends the first page so the list shows; the pointer at 10,10 hovers no line before
  // the snapshot, and BackSpace opens the backlog over the list.
  HeadlessRun run = game.Run(
      "idle\nclick 300 300\nidle\nmove 10 10\nsnap @/list.png\nkey BackSpace\nsnap "
      "@/backlog.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const uint8_t bg[3] = {0x80, 0xC0, 0xE0};

  auto shot = DecodePng(ReadBytes(game.Path("list.png")));
  ASSERT_TRUE(shot);
  // The list's top-left lies at window 189,130; at 0,0 the mask is 0, so blue comes out (128 *
  // 255) >> 8 = 127 with nothing of the list.
  for (auto [x, y] : {std::pair{0, 0}, {5, 40}, {12, 89}, {419, 3}, {300, 85}}) {
    const int m = list.At(420 + x, y)[0];
    const uint8_t* s = list.At(x, y);
    const uint8_t* got = shot->At(189 + x, 130 + y);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(got[c], (bg[c] * (255 - m) + s[c] * m) >> 8) << x << "," << y << " channel " << c;
  }

  auto panel = DecodePng(ReadBytes(game.Path("backlog.png")));
  ASSERT_TRUE(panel);
  // Glass at panel (200, 380); shadow right (450, 200) and below (300, 410); the panel is at 40,20
  // and lies over the list, whose pixels are known from the first shot.
  auto under = [&](int x, int y) { return shot->At(x, y); };
  {
    const uint8_t* u = under(240, 400);
    const uint8_t* got = panel->At(240, 400);
    // Glass quarters each channel beneath and sets the top bit of blue: a blue of 200 under it
    // gives 50 | 128 = 178.
    EXPECT_EQ(got[0], (u[0] / 4) | 0x80);
    EXPECT_EQ(got[1], u[1] / 4);
    EXPECT_EQ(got[2], u[2] / 4);
  }
  for (auto [x, y] : {std::pair{490, 220}, {340, 430}}) {
    const uint8_t* u = under(x, y);
    // The shadow halves each channel of what lies beneath.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(panel->At(x, y)[c], u[c] / 2) << x << "," << y;
  }
  // The up arrow's pixel (6, 20) at panel (414, 20); the down arrow's (20, 10) at (428, 378).
  struct ArrowPixel {
    int ax, ay, row, px, py;
  } pixels[] = {{6, 20, 0, 414, 20}, {20, 10, 64, 428, 378}};
  for (const auto& a : pixels) {
    // The panel's origin 40,20 turns panel coordinates into window ones; the arrow blends over the
    // glass, not over the list.
    const uint8_t* u = under(40 + a.px, 20 + a.py);
    const int glass[3] = {(u[0] / 4) | 0x80, u[1] / 4, u[2] / 4};
    // The mask comes from the right half: the up arrow's pixel 6,20 reads column 38, row 20,
    // giving 38 * 3 + 20 = 134.
    const int m = arrows.At(32 + a.ax, a.row + a.ay)[0];
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(panel->At(40 + a.px, 20 + a.py)[c], (glass[c] * (255 - m) + 0xE0 * m) >> 8)
          << a.px << "," << a.py;
  }
}

// Red pixels (the hovered line's colour) in the 30-pixel band of list line `line`.
int RedPixels(const Bitmap& shot, int line) {
  int n = 0;
  // Bands start at 148, the list's top 130 plus its 18 header rows, and x spans 190 to 608 inside
  // the list's columns 189 to 608.
  for (int y = 148 + 30 * line; y < 178 + 30 * line; ++y)
    for (int x = 190; x <= 608; ++x) {
      const uint8_t* p = shot.At(x, y);
      if (p[2] > 200 && p[1] < 80 && p[0] < 80) ++n;
    }
  return n;
}

TEST_F(PlayE2eTest, TheHoveredLineIsRedTheOthersWhite) {
  game.AddPicture("SW2", ListPicture(2));
  game.AddScript("main", "*select\n{いち\n\\\n{にい\n\\\n}\n");
  game.Build();
  HeadlessRun run = game.Run(
      "idle\nmove 400 160\nsnap @/first.png\nmove 400 190\nsnap @/second.png\nmove 400 400\n"
      "snap @/none.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto first = DecodePng(ReadBytes(game.Path("first.png")));
  auto second = DecodePng(ReadBytes(game.Path("second.png")));
  auto none = DecodePng(ReadBytes(game.Path("none.png")));
  ASSERT_TRUE(first && second && none);
  EXPECT_GT(RedPixels(*first, 0), 20);
  EXPECT_EQ(RedPixels(*first, 1), 0);
  EXPECT_EQ(RedPixels(*second, 0), 0);
  EXPECT_GT(RedPixels(*second, 1), 20);
  EXPECT_EQ(RedPixels(*none, 0) + RedPixels(*none, 1), 0);
}

}  // namespace
}  // namespace hotaru::test
