// Start-up, the close question and the run's exit codes, on small games built by the test.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/instance_lock.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

// The texts must match the message box events exactly.
const char* kDataMissing = "ゲームデータを読み込めません。";
const char* kAskQuit = "ゲームを終了しますか？";

class StartupTest : public ::testing::Test {
 protected:
  // The script loops forever and never waits for the player, so each run lasts only as long as its
  // input.
  void SetUp() override {
    // Types one character, pauses, and starts again: never waits for the player.
    game.AddScript("main", ":again\nあ%5\n*go again\n");
    game.Build();
  }
  TestGame game;
};

std::vector<std::string> Texts(const HeadlessRun& run) {
  std::vector<std::string> out;
  for (const auto& e : run.Events("msgbox")) out.push_back(e["text"]);
  return out;
}

// Expects exactly one quit event and returns its time; it returns -1 when there is none, so the
// caller's comparison fails instead of reading past an empty list.
int QuitTime(const HeadlessRun& run) {
  auto quit = run.Events("quit");
  EXPECT_EQ(quit.size(), 1u);
  return quit.empty() ? -1 : quit[0]["t"].get<int>();
}

TEST_F(StartupTest, MissingArchivesAreReportedAndTheWindowClosesWithoutTheQuestion) {
  struct Case {
    std::vector<std::string> removed;
    int messages;
  } cases[] = {
      {{"mg_data.mbl"}, 1},
      {{"mg_gra.mbl"}, 1},
      {{"mg_bgm.mbl", "mg_anim.mbl"}, 1},  // the second check reports once for all three
      {{"mg_data.mbl", "mg_gra.mbl"}, 2},
  };
  for (const auto& c : cases) {
    // Each case rebuilds the game first, so files removed by the previous case are back.
    game.Build();
    for (const auto& f : c.removed) game.RemoveFile(f);
    HeadlessRun run = game.Run("wait 1000\nquit\n");
    // Missing archives end the run with code 1.
    EXPECT_EQ(run.exitCode, 1);
    // Each message box is repeated on stderr, with what was found.
    EXPECT_NE(run.err.find(std::string(kDataMissing) + " (" + c.removed[0] + ": missing"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Texts(run), std::vector<std::string>(size_t(c.messages), kDataMissing))
        << c.removed[0];
    for (const auto& e : run.Events("msgbox")) EXPECT_EQ(e["caption"], "Error!");
    // The first idle pass closed the window, long before the input ended.
    EXPECT_LT(QuitTime(run), 100);
  }
}

TEST_F(StartupTest, GameDirNullAsksForTheSetUp) {
  // A settings folder whose GameDir value is NULL stops start-up with one warning and code 1.
  WriteFile(game.ConfigDir() + "/registry.ini", "[Software\\ORLE\\QARVS]\nGameDir = NULL\n");
  HeadlessRun run = game.Run("wait 500\n");
  auto boxes = run.Events("msgbox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]["caption"], "Warning");
  EXPECT_EQ(boxes[0]["text"], "先にセットアップを実行してください。");
  EXPECT_LT(QuitTime(run), 100);
  EXPECT_EQ(run.exitCode, 1);
}

TEST_F(StartupTest, WithoutTheVectorUnitTheGameAsksWhetherToGoOn) {
  // With no answer command the game is still running after the 300 ms wait, so the question did
  // not end it; answering no closes it within the first 100 ms.
  HeadlessRun yes = game.Run("wait 300\nstate @/s.json\n", {"--cpu-level", "0"});
  ASSERT_EQ(yes.Events("msgbox").size(), 1u);
  EXPECT_EQ(yes.Events("msgbox")[0]["caption"], "Error!");
  EXPECT_EQ(game.State("s.json")["CpuLevel"], 0);
  EXPECT_GE(QuitTime(yes), 300);

  HeadlessRun no = game.Run("answer no\nwait 300\n", {"--cpu-level", "0"});
  EXPECT_EQ(no.Events("msgbox")[0]["answer"], "no");
  EXPECT_LT(QuitTime(no), 100);
}

TEST_F(StartupTest, MissingRecollectionFileIsCreatedWithZeros) {
  std::string saveDir = game.Path("saves");
  std::filesystem::create_directories(saveDir);
  HeadlessRun run = game.Run("wait 100\n", {"--save-dir", saveDir});
  EXPECT_EQ(run.exitCode, 0);
  // The file is made in the --save-dir folder, 2000 zero bytes long, and not in the game folder.
  EXPECT_EQ(ReadBytes(saveDir + "/kaiso.dat"), Bytes(2000, 0));
  EXPECT_FALSE(std::filesystem::exists(game.GameDir() + "/kaiso.dat"));
}

TEST_F(StartupTest, FirstPassLoadsMainAndTheStartValues) {
  HeadlessRun run = game.Run("wait 100\nstate @/s.json\n");
  auto scripts = run.Events("script");
  ASSERT_GE(scripts.size(), 1u);
  EXPECT_EQ(scripts[0]["name"], "main");
  // The state is read at 100 ms, so main and the start values are already in place after the first
  // pass.
  EXPECT_EQ(scripts[0]["mode"], 1);
  auto s = game.State("s.json");
  EXPECT_EQ(s["ScriptName"], "main");
  EXPECT_EQ(s["S"][20], 200);
  EXPECT_EQ(s["S"][21], 600);
  EXPECT_EQ(s["S"][27], 5);
  EXPECT_EQ(s["NameSlots"][0], "vu");
  EXPECT_EQ(s["NameSlots"][1], "権兵衛");
}

TEST_F(StartupTest, CancelOnTheCloseQuestionLeavesTheGameAsItWas) {
  HeadlessRun run =
      game.Run("wait 200\nstate @/before.json\nanswer cancel\nquit\nstate @/after.json\n"
               "answer ok\nquit\nwait 1000\n");
  auto boxes = run.Events("msgbox");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0]["text"], kAskQuit);
  EXPECT_EQ(boxes[0]["caption"], "確認");
  EXPECT_EQ(boxes[0]["answer"], "cancel");
  EXPECT_EQ(boxes[1]["answer"], "ok");
  auto before = game.State("before.json"), after = game.State("after.json");
  // After a cancel these fields are the same as before the question.
  for (const char* field : {"ScriptRunning", "ScriptName", "GameMode", "ClickWait"})
    EXPECT_EQ(before[field], after[field]) << field;
  // The second quit is answered ok and closes the game well before the last wait ends.
  EXPECT_LT(QuitTime(run), 1000);  // closed by the second quit
  EXPECT_EQ(run.exitCode, 0);
}

TEST_F(StartupTest, EndOfInputClosesWithoutTheQuestion) {
  // When the input runs out, the game closes with code 0 and no question.
  HeadlessRun run = game.Run("wait 90\n");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.Events("msgbox").empty());
  ASSERT_EQ(run.Events("quit").size(), 1u);
  EXPECT_EQ(run.Events("quit")[0]["code"], 0);
}

TEST_F(StartupTest, PassesAndTimerTicksFollowTheVirtualClock) {
  game.Run("wait 1100\nstate @/s.json\n");
  auto s = game.State("s.json");
  // For example, a time of 1110 gives 1110 / 30 = 37 passes and (1110 − 30) / 55 = 19 ticks.
  int time = s["Time"];
  EXPECT_GE(time, 1100);
  EXPECT_LT(time, 1130);
  EXPECT_EQ(s["PassCounter"].get<int>(), time / 30);  // every pass lasts exactly 30 ms
  // A tick due at a pass boundary fires after the commands of that pump have run.
  EXPECT_EQ(s["TimerTicks"].get<int>(), (time - 30) / 55);
}

TEST_F(StartupTest, RunsRepeatExactly) {
  const char* input = "wait 700\nstate @/s.json\nquit\n";
  HeadlessRun a = game.Run(input);
  auto sa = game.State("s.json");
  HeadlessRun b = game.Run(input);
  // The same input must give an identical trace and an identical state.
  EXPECT_EQ(a.trace, b.trace);
  EXPECT_EQ(sa, game.State("s.json"));
}

TEST_F(StartupTest, SecondCopyWithTheSameSettingsFolderEndsSilently) {
  // The test process holds the lock on the settings folder. The check that no one else holds it
  // makes sure the game's refusal comes from this lock.
  InstanceLock held(game.ConfigDir());
  ASSERT_FALSE(held.HeldElsewhere());
  HeadlessRun run = game.Run("wait 100\n");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "");
  // The second copy writes no error and no trace.
  EXPECT_TRUE(run.trace.empty());
}

TEST_F(StartupTest, BadInputFilesAndOptionsExitWithCodeTwo) {
  for (const char* input : {"click 10\n", "wait soon\n", "fly 1 2\n", "key Tab\n",
                            "answer maybe\n", "toolbar help\n", "pad z\n", "pad a sideways\n",
                            "snap x.png bar\n"}) {
    HeadlessRun run = game.Run(input);
    EXPECT_EQ(run.exitCode, 2) << input;
    EXPECT_NE(run.err.find("input.txt:1:"), std::string::npos) << run.err;
  }
  // An --cpu-level value that is not accepted also gives code 2.
  EXPECT_EQ(game.Run("", {"--cpu-level", "7"}).exitCode, 2);
}

TEST_F(StartupTest, IdleLimitEndsTheRunWithCodeThree) {
  HeadlessRun run = game.Run("# a comment\n\nidle 400\n");
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_NE(run.err.find("line 3"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace hotaru::test
