// Saving and loading played headless: the quick save and the quick load, the file's bytes, the
// quick-save history, the global file, damaged slots, and the banners on the screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/bytes.h"
#include "common/sjis.h"
#include "graphics/png_io.h"
#include "support/test_game.h"
#include "system/save_codec.h"

namespace hotaru::test {
namespace {

namespace fs = std::filesystem;

// Message-window buttons and the prompt's "はい"; input commands act during the banners, so each
// waits for the game to be ready again.
constexpr const char* kQuickSave = "click 707 514\nidle\n";
constexpr const char* kQuickLoad = "click 707 538\nclick 320 200\nidle\n";
constexpr const char* kDate = "--date=2024-08-12T21:30:00";

class SaveTest : public ::testing::Test {
 protected:
  HeadlessRun Play(const std::string& input, std::vector<std::string> args = {}) {
    args.push_back(kDate);
    return game.Run(input, args);
  }
  nlohmann::json S(const std::string& name) { return game.State(name); }
  std::string Slot(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/save/save%02d.dat", n);
    return game.GameDir() + name;
  }
  static int TraceCount(const HeadlessRun& run, const std::string& text) {
    int n = 0;
    for (const auto& e : run.Events("trace"))
      if (e.value("msg", "").find(text) != std::string::npos) ++n;
    return n;
  }
  static std::vector<std::string> SaveActions(const HeadlessRun& run) {
    std::vector<std::string> actions;
    for (const auto& e : run.Events("save"))
      actions.push_back(e["action"].get<std::string>() + " " +
                        std::to_string(e["slot"].get<int>()));
    return actions;
  }
  TestGame game;
};

const char* const kStory =
    "!V001=5;V900=1;F003=1;T0042=1;S005=0\n"
    "*title 海辺の町\n"
    "*music 2\n"
    "*gra S48c\n"
    ">葵\n"
    "「一ページ目」\n"
    "*mark 7\n"
    "\\\n"
    "!V001=9;F003=0;T0042=0;E010=1\n"
    "*mark 8\n"
    "二ページ目\n"
    "\\\n"
    "三ページ目\n"
    "\\\n";

TEST_F(SaveTest, AQuickSaveThenQuickLoadRestoresTheStory) {
  game.AddScript("main", kStory);
  game.AddSetting("Seen = 1");
  game.Build();
  HeadlessRun run = Play(std::string("idle\nstate @/before.json\nsnap @/before.png\n") +
                         kQuickSave + "click 300 300\nidle\nstate @/changed.json\n" + kQuickLoad +
                         "state @/after.json\nsnap @/after.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SaveActions(run), (std::vector<std::string>{"quicksave 21", "load 21"}));
  auto before = S("before.json"), changed = S("changed.json"), after = S("after.json");
  ASSERT_NE(changed["PageText"], before["PageText"]);
  for (const char* field :
       {"V", "F", "T", "S", "PageText", "Backlog", "NamePlateText", "Bg", "ScriptName", "ScriptPos",
        "ClickWait", "TextCursor", "WindowVisible", "NameSlots", "CurrentMusicTrack", "CallDepth"})
    EXPECT_EQ(after[field], before[field]) << field;
  EXPECT_EQ(after["CurrentMusicTrack"], 2);
  EXPECT_EQ(ReadBytes(game.Path("after.png")), ReadBytes(game.Path("before.png")));
  // What belongs to the player stays: E010 and the read mark 8 came after the save.
  EXPECT_EQ(after["E"], nlohmann::json::array({10}));
  EXPECT_EQ(after["ReadMarkCount"], 2);
  EXPECT_EQ(after["GlobalFlagCount"], changed["GlobalFlagCount"]);
  // The story goes on from the restored page.
  EXPECT_EQ(after["EffectBusy"], false);
  EXPECT_EQ(after["ScriptRunning"], true);
}

TEST_F(SaveTest, TheFileHoldsTheStoryAtItsOffsets) {
  game.AddScript("main", kStory);
  game.Build();
  HeadlessRun run = Play(std::string("idle\n") + kQuickSave);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Bytes b = ReadBytes(Slot(21));
  ASSERT_EQ(b.size(), kSaveFileSize);
  const std::string header(reinterpret_cast<const char*>(b.data()));
  EXPECT_EQ(header.substr(0, 17), "2024/08/12 21:30:");  // the --date and the virtual clock
  EXPECT_EQ(sjis::ToUtf8Lossy(header.substr(20, 16)), "８月１２日（火）");
  EXPECT_EQ(sjis::ToUtf8Lossy(header.substr(37)), "海辺の町");
  EXPECT_EQ(b[64 + 0], 1 << 3);               // F003
  EXPECT_EQ(ReadS32(&b[1216 + 4 * 1]), 5);    // V001
  EXPECT_EQ(ReadS32(&b[1216 + 4 * 900]), 1);  // V900
  EXPECT_EQ(b[6016], 1 << 7);                 // read mark 7 ("Seen" is on by default)
  EXPECT_EQ(b[16256 + 5], 1 << 2);            // T0042
  constexpr size_t r = 17506;
  EXPECT_EQ(ReadS32(&b[r + 4 * 10]), 1);  // WindowVisible
  EXPECT_EQ(ReadS32(&b[r + 4 * 13]), 1);  // ClickWait: the page wait
  EXPECT_EQ(ReadS32(&b[r + 4 * 18]), 1);  // the cursor is on line 1
  EXPECT_EQ(ReadS32(&b[r + 4 * 21]), 2);  // the text line and the page wait
  EXPECT_EQ(ReadS32(&b[r + 4 * 23]), 1);  // running
  EXPECT_EQ(ReadS32(&b[r + 4 * 32]), 0);  // the page has text
  for (size_t i = r + 4 * 33; i < 17762; ++i) ASSERT_EQ(b[i], 0) << "spare register byte " << i;
  EXPECT_EQ(sjis::ToUtf8Lossy(reinterpret_cast<const char*>(&b[17762])), "「一ページ目」");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30018 + 270])), "main");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30018 + 300])), "main");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30018 + 330])), "S48c");
  EXPECT_EQ(sjis::ToUtf8Lossy(reinterpret_cast<const char*>(&b[30018 + 540])), "葵");
  for (size_t i = 30018 + 560; i < 31042; ++i) ASSERT_EQ(b[i], 0) << "spare name byte " << i;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[31042])), "vu");
  EXPECT_EQ(sjis::ToUtf8Lossy(std::string(reinterpret_cast<const char*>(&b[31682]), 14)),
            "「一ページ目」");
}

TEST_F(SaveTest, TwentyQuickSavesThenOneMoreDropsTheOldest) {
  game.AddScript("main", "あ\n\\\n");
  game.Build();
  fs::create_directories(game.GameDir() + "/save");
  for (int slot = 21; slot <= 40; ++slot) WriteBytes(Slot(slot), Bytes(10, uint8_t(slot)));
  HeadlessRun run = Play(std::string("idle\n") + kQuickSave);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(Slot(21)).size(), kSaveFileSize);
  for (int slot = 22; slot <= 40; ++slot)
    EXPECT_EQ(ReadBytes(Slot(slot)), Bytes(10, uint8_t(slot - 1))) << slot;

  // With a gap at 24 only 21..23 move up.
  fs::remove(Slot(24));
  Play(std::string("idle\n") + kQuickSave);
  EXPECT_EQ(ReadBytes(Slot(21)).size(), kSaveFileSize);
  EXPECT_EQ(ReadBytes(Slot(22)).size(), kSaveFileSize);  // the first quick save, one slot up
  EXPECT_EQ(ReadBytes(Slot(23)), Bytes(10, 21));
  EXPECT_EQ(ReadBytes(Slot(24)), Bytes(10, 22));
  EXPECT_EQ(ReadBytes(Slot(25)), Bytes(10, 24));  // past the gap nothing moved
}

TEST_F(SaveTest, DeletingTheGlobalFileClearsTheReadMarks) {
  game.AddScript("main", "*mark 5\n*mark 9\nあ\n\\\n");
  game.AddSetting("Seen = 1");
  game.Build();
  // The close question writes the global data before it asks.
  HeadlessRun first = Play("idle\nanswer ok\nquit\n");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const Bytes global = ReadBytes(game.GameDir() + "/save0.dat");
  ASSERT_EQ(global.size(), kGlobalFileSize);
  EXPECT_EQ(global[640], (1 << 5));
  EXPECT_EQ(global[641], (1 << 1));
  ASSERT_FALSE(first.Events("global").empty());
  EXPECT_EQ(first.Events("global").back()["save0"], 10880);

  // Read marks come back from the global file at start-up, before the script marks anything.
  game.AddScript("main", "あ\n\\\n");
  game.Build();
  Play("state @/kept.json\nidle\n");
  EXPECT_EQ(S("kept.json")["ReadMarkCount"], 2);

  fs::remove(game.GameDir() + "/save0.dat");
  Play("state @/cleared.json\nidle\n");
  EXPECT_EQ(S("cleared.json")["ReadMarkCount"], 0);
  EXPECT_EQ(fs::file_size(game.GameDir() + "/save0.dat"), kGlobalFileSize);
}

TEST_F(SaveTest, GameClearWritesTheGlobalData) {
  game.AddScript("main", "*gameclr\nあ\n\\\n");
  game.Build();
  Play("idle\n");
  const Bytes global = ReadBytes(game.GameDir() + "/save0.dat");
  ASSERT_EQ(global.size(), kGlobalFileSize);
  EXPECT_EQ(global[999 / 8], 1 << (999 % 8));  // E999
}

// A slot saved by the story above, changed by `damage`, then loaded.
struct Damage {
  const char* name;
  void (*damage)(Bytes&);
  const char* traced;  // what the trace must name ("" for nothing)
};

TEST_F(SaveTest, DamagedSlotsLoadWithoutHarm) {
  game.AddScript("main", kStory);
  game.Build();
  ASSERT_EQ(Play(std::string("idle\n") + kQuickSave).exitCode, 0);
  const Bytes good = ReadBytes(Slot(21));
  const Damage cases[] = {
      {"short file", [](Bytes& b) { b.resize(20000); }, ""},
      {"call depth", [](Bytes& b) { WriteU32(&b[17506], 50); }, "CallDepth"},
      {"return position", [](Bytes& b) { WriteU32(&b[17506 + 4], uint32_t(-7)); },
       "ReturnPositions[0]"},
      {"resume position", [](Bytes& b) { WriteU32(&b[17506 + 104], 200000); }, "ResumePos"},
      {"line position", [](Bytes& b) { WriteU32(&b[17506 + 112], 4000); }, "LinePos"},
      {"backlog count", [](Bytes& b) { WriteU32(&b[17506 + 84], uint32_t(-5)); }, "BacklogCount"},
      {"backlog write position", [](Bytes& b) { WriteU32(&b[17506 + 88], 999999); },
       "BacklogWritePos"},
      {"text cursor", [](Bytes& b) { WriteU32(&b[17506 + 72], 99); }, "TextCursorLine"},
      {"click wait", [](Bytes& b) { WriteU32(&b[17506 + 52], 9); }, "ClickWait"},
      {"game mode", [](Bytes& b) { WriteU32(&b[17506 + 56], 6); }, "GameMode"},
      {"window flag", [](Bytes& b) { WriteU32(&b[17506 + 40], 3); }, "WindowVisible"},
      {"name slot", [](Bytes& b) { std::fill_n(&b[31042], 32, 'x'); }, "NameSlots[0]"},
      {"name plate", [](Bytes& b) { std::fill_n(&b[30018 + 540], 20, 'x'); }, "NamePlate"},
      {"picture name", [](Bytes& b) { std::fill_n(&b[30018 + 330], 30, 'x'); }, "Bg"},
      {"line", [](Bytes& b) { std::fill_n(&b[29762], 256, 'x'); }, "Line"},
  };
  for (const Damage& c : cases) {
    Bytes bad = good;
    c.damage(bad);
    WriteBytes(Slot(21), bad);
    HeadlessRun run = Play(std::string("idle\n") + kQuickLoad +
                           "idle\nstate @/loaded.json\nclick 300 300\nidle\nstate @/on.json\n");
    ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.err;
    EXPECT_EQ(SaveActions(run), std::vector<std::string>{"load 21"}) << c.name;
    if (*c.traced) {
      EXPECT_EQ(TraceCount(run, std::string("save 21: ") + c.traced), 1) << c.name;
    }
    auto loaded = S("loaded.json");
    EXPECT_GE(loaded["CallDepth"].get<int>(), 0) << c.name;
    EXPECT_LE(loaded["CallDepth"].get<int>(), 9) << c.name;
    EXPECT_LE(loaded["ScriptPos"].get<int>(), loaded["ScriptLength"].get<int>()) << c.name;
    EXPECT_LE(loaded["BacklogCount"].get<int>(), 200) << c.name;
    EXPECT_EQ(S("on.json")["EffectBusy"], false) << c.name;
  }
}

TEST_F(SaveTest, ASlotWhoseScriptIsGoneIsRefusedAndNothingChanges) {
  game.AddScript("main", kStory);
  game.Build();
  ASSERT_EQ(Play(std::string("idle\n") + kQuickSave).exitCode, 0);
  Bytes bad = ReadBytes(Slot(21));
  std::fill_n(&bad[30018 + 300], 30, 'x');  // CurrentScript without its zero: no such script
  WriteBytes(Slot(21), bad);
  HeadlessRun run =
      Play(std::string("idle\nstate @/before.json\n") + kQuickLoad + "state @/after.json\n");
  EXPECT_EQ(SaveActions(run), std::vector<std::string>{"refused 21"});
  EXPECT_EQ(S("after.json")["PageText"], S("before.json")["PageText"]);
  EXPECT_EQ(S("after.json")["WindowVisible"], true);
  // A missing slot is refused the same way.
  fs::remove(Slot(21));
  run = Play(std::string("idle\n") + kQuickLoad + "state @/missing.json\n");
  EXPECT_EQ(SaveActions(run), std::vector<std::string>{"refused 21"});
  EXPECT_EQ(S("missing.json")["WindowVisible"], true);
}

TEST_F(SaveTest, TheBannerTintsTheBandAndGoesAway) {
  game.AddScript("main", "*gra S48c\nあ\n\\\n");
  game.Build();
  // The banner fades in for 16 frames of 20 ms and holds for 500 ms: at 600 ms it is whole.
  HeadlessRun run = Play(std::string("idle\nsnap @/before.png\n") +
                         "click 707 514\nwait 600\nsnap @/banner.png\nwait 1500\n"
                         "snap @/after.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto before = DecodePng(ReadBytes(game.Path("before.png")));
  auto banner = DecodePng(ReadBytes(game.Path("banner.png")));
  auto after = DecodePng(ReadBytes(game.Path("after.png")));
  ASSERT_TRUE(before && banner && after);
  // The background S48c: blue 0x40, green 0x80, red 0xC0; the tint 0x804000 (blue 0x80, green
  // 0x40, red 0) weighs 160/256 in band rows 8..43 and 20 x row in the rows at the edge.
  const uint8_t ground[3] = {0x40, 0x80, 0xC0}, tint[3] = {0x80, 0x40, 0x00};
  for (int row : {0, 2, 7, 8, 30, 43, 49, 51}) {
    const int w = std::min(std::min(row, 51 - row), 8) * 20;
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(banner->At(10, 214 + row)[c], (tint[c] * w + ground[c] * (256 - w)) >> 8)
          << "row " << row << " channel " << c;
  }
  EXPECT_EQ(banner->At(10, 213)[0], before->At(10, 213)[0]);  // above the band
  // The text is white in the middle of the band.
  bool white = false;
  for (int x = 250; x < 550 && !white; ++x)
    for (int y = 220; y < 262 && !white; ++y)
      white =
          banner->At(x, y)[0] == 255 && banner->At(x, y)[1] == 255 && banner->At(x, y)[2] == 255;
  EXPECT_TRUE(white);
  EXPECT_EQ(*after, *before);
}

TEST_F(SaveTest, S026IsAutoLevelBothWays) {
  // The script switches auto mode on by S026: the one-character page turns by itself.
  game.AddScript("main", "!S026=3\nあ\n\\\nい\n\\\n");
  game.Build();
  // A click ends auto mode (it does not press the button); the next one saves.
  HeadlessRun run = Play("wait 1000\nstate @/auto.json\nclick 707 514\nstate @/off.json\n" +
                         std::string(kQuickSave));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto autoOn = S("auto.json");
  EXPECT_EQ(autoOn["AutoLevel"], 3);
  EXPECT_EQ(autoOn["PageText"][0], "  い");
  EXPECT_EQ(autoOn["ButtonStates"][1], 1);  // the auto button is lit
  EXPECT_EQ(S("off.json")["AutoLevel"], 0);
  EXPECT_EQ(S("off.json")["S"][26], 0);
  // A save ends auto mode first; a slot holding S026 = 4 switches it on when it is loaded.
  Bytes slot = ReadBytes(Slot(21));
  ASSERT_EQ(slot.size(), kSaveFileSize);
  EXPECT_EQ(ReadS32(&slot[5216 + 4 * 26]), 0);
  WriteU32(&slot[5216 + 4 * 26], 4);
  WriteBytes(Slot(21), slot);
  Play(std::string("idle\nclick 10 10\n") + kQuickLoad + "state @/loaded.json\n");
  EXPECT_EQ(S("loaded.json")["AutoLevel"], 4);
  EXPECT_EQ(S("loaded.json")["S"][26], 4);
}

TEST_F(SaveTest, ASaveDuringAChoiceOffersTheChoiceAgain) {
  game.AddScript("main", "「どうする？」\n*select\n{行く\n!V001=1\n{行かない\n!V001=2\n}\nおわり\n\\\n");
  game.Build();
  HeadlessRun run = Play(std::string("idle\nstate @/choice.json\n") + kQuickSave +
                         "wait 400\nclick 400 160\nidle\nstate @/picked.json\n" + kQuickLoad +
                         "state @/again.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("choice.json")["InteractionKind"], 1);
  EXPECT_EQ(S("picked.json")["InteractionKind"], 0);
  EXPECT_NE(S("picked.json")["V"][1], 0);
  auto again = S("again.json");
  EXPECT_EQ(again["InteractionKind"], 1);
  EXPECT_EQ(again["Choices"], nlohmann::json::array({"行く", "行かない"}));
  EXPECT_EQ(again["V"][1], 0);
}

TEST_F(SaveTest, AMapSaveLoadsAsTheStoryWhileTheMapIsNotThere) {
  game.AddScript("main", "あ\n\\\n");
  game.Build();
  ASSERT_EQ(Play(std::string("idle\n") + kQuickSave).exitCode, 0);
  Bytes slot = ReadBytes(Slot(21));
  WriteU32(&slot[17506 + 4 * 14], 4);  // GameMode: the map
  WriteBytes(Slot(21), slot);
  HeadlessRun run = Play(std::string("idle\n") + kQuickLoad + "state @/loaded.json\n");
  EXPECT_EQ(S("loaded.json")["GameMode"], 0);
  EXPECT_EQ(TraceCount(run, "save 21: GameMode 4 has no screen here"), 1);
}

TEST_F(SaveTest, ABadDateIsRefused) {
  game.AddScript("main", "あ\n\\\n");
  game.Build();
  EXPECT_EQ(game.Run("idle\n", {"--date", "2024-02-30T00:00:00"}).exitCode, 2);
}

}  // namespace
}  // namespace hotaru::test
