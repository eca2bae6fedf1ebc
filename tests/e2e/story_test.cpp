// The story runs: small script games played headless, read through the state and the trace.
#include <gtest/gtest.h>

#include "support/test_game.h"

namespace hotaru::test {
namespace {

class StoryTest : public ::testing::Test {
 protected:
  HeadlessRun Play(const std::string& script, const std::string& input,
                   const std::vector<std::string>& args = {}) {
    game.AddScript("main", script);
    game.Build();
    return game.Run(input, args);
  }
  TestGame game;
};

TEST_F(StoryTest, SigilsTextAndWaits) {
  HeadlessRun run = Play(
      "; a comment\n:top\n!V001=3;F002=1\n{\n!V001=99\n}\n>葵\n「こんにちは」\n今日は晴れ。\n\\\n"
      "二ページ目。\n~\n続き。\n+\n=\n",
      "idle\nstate @/page1.json\nclick 300 300\nidle\nstate @/page2.json\nclick 300 300\n"
      "idle\nstate @/silent.json\nclick 300 300\nidle\nstate @/block.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto p1 = game.State("page1.json");
  EXPECT_EQ(p1["V"][1], 3);
  EXPECT_EQ(p1["F"], nlohmann::json::array({2}));
  EXPECT_EQ(p1["NamePlateText"], "葵");
  EXPECT_EQ(p1["PageText"][0], "「こんにちは」");  // dialogue starts at the left edge
  EXPECT_EQ(p1["PageText"][1], "  今日は晴れ。");  // narration one cell in
  EXPECT_EQ(p1["ClickWait"], 1);
  EXPECT_EQ(p1["WindowVisible"], true);

  auto p2 = game.State("page2.json");
  EXPECT_EQ(p2["PageText"][0], "  二ページ目。");  // the click turned the page
  EXPECT_EQ(p2["PageText"][1], "");
  EXPECT_EQ(p2["ClickWait"], 4);
  // "~" turns the page too (only the voice keeps playing).
  auto silent = game.State("silent.json");
  EXPECT_EQ(silent["PageText"][0], "  続き。");
  EXPECT_EQ(silent["ClickWait"], 5);
  EXPECT_EQ(game.State("block.json")["ClickWait"], 2);
}

TEST_F(StoryTest, TheFirstCharacterComesInTheStepThatHandledTheLinesBeforeIt) {
  // Pass 1 starts the game, pass 2 is the first executor step: 60 ms in, it has run.
  HeadlessRun run = Play(":a\n;b\n!V005=7\nあいう\n\\\n", "wait 60\nstate @/s.json\n");
  auto s = game.State("s.json");
  EXPECT_EQ(s["V"][5], 7);
  EXPECT_EQ(s["PageText"][0], "  あ");
}

TEST_F(StoryTest, CharDelayZeroTypesALineInOneStep) {
  Play("[delay 0]あいうえおかきくけこ\n\\\n", "wait 60\nstate @/s.json\n");
  EXPECT_EQ(game.State("s.json")["PageText"][0], "  あいうえおかきくけこ");
}

TEST_F(StoryTest, ValuesAndNamesAreTypedFromTags) {
  Play("!V001=21\n*string 2 ミカ\n[delay 0][?V001*2]点、[$2]、＄０。\n\\\n", "idle\nstate @/s.json\n");
  EXPECT_EQ(game.State("s.json")["PageText"][0], "  42点、ミカ、vu。");
}

TEST_F(StoryTest, AutoModeWaitsLongerForALongerPage) {
  // 40 characters at auto level 3: 40 / 11 + 3 x 3 + 3 = 15 ticks before the page turns.
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "あ";
  // The pause at the start leaves time to switch auto mode on (Ctrl) and set its level on the
  // indicator before the page is typed.
  HeadlessRun run = Play("[wait 20]" + forty + "\n\\\nおわり\n\\\n",
                         "wait 200\nkey Control\nclick 680 440\nwait 30\nstate @/auto.json\n"
                         "idle\nstate @/wait.json\nwait 1200\nstate @/turned.json\n");
  EXPECT_EQ(game.State("auto.json")["AutoLevel"], 3);
  auto wait = game.State("wait.json");
  EXPECT_EQ(wait["ClickWait"], 1);
  EXPECT_EQ(wait["AutoDelay"], 15);
  // 15 ticks of 55 ms later the timer turned the page and the story went on.
  auto turned = game.State("turned.json");
  EXPECT_EQ(turned["PageText"][0], "  おわり");
}

TEST_F(StoryTest, ExitGameAsksBeforeClosing) {
  HeadlessRun run = Play("あ\n*exitgame\nい\n\\\n", "answer ok\nidle 5000\nwait 1000\n");
  auto boxes = run.Events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["text"], "ゲームを終了しますか？");
  ASSERT_EQ(run.Events("quit").size(), 1u);
  EXPECT_LT(run.Events("quit")[0]["t"].get<int>(), 1000);
}

TEST_F(StoryTest, CallAndReturnAcrossScripts) {
  game.AddScript("sub", ":entry\n!V002=V001+1\n*end\n");
  HeadlessRun run = Play("!V001=4\n*call sub:entry\n!V003=V002*10\n\\\n", "idle\nstate @/s.json\n");
  auto s = game.State("s.json");
  EXPECT_EQ(s["V"][2], 5);
  EXPECT_EQ(s["V"][3], 50);
  EXPECT_EQ(s["CallDepth"], 0);
  EXPECT_EQ(s["ScriptName"], "main");
  std::vector<std::string> loads;
  for (const auto& e : run.Events("script")) loads.push_back(e["name"]);
  EXPECT_EQ(loads, (std::vector<std::string>{"main", "sub", "main"}));
}

TEST_F(StoryTest, ScriptEndsAndTheGameRests) {
  HeadlessRun run = Play("!V001=1\n", "idle 2000\nstate @/s.json\n");
  EXPECT_EQ(run.exitCode, 0);  // the finished script counts as waiting for the player
  auto s = game.State("s.json");
  EXPECT_EQ(s["ScriptPos"], s["ScriptLength"]);
  EXPECT_LT(s["Time"].get<int>(), 2000);
}

}  // namespace
}  // namespace hotaru::test
