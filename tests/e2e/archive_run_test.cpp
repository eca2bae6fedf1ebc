// The game's archives as a run sees them: added scripts override, damaged archives are
// reported in the developer trace and the game goes on.
#include <gtest/gtest.h>

#include "common/bytes.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

std::vector<std::string> ArchiveMessages(const HeadlessRun& run) {
  std::vector<std::string> out;
  for (const auto& e : run.Events("trace")) {
    std::string msg = e["msg"];
    if (e["channel"] == 3 && msg.starts_with("MBL: ")) out.push_back(msg);
  }
  return out;
}

bool AnyContains(const std::vector<std::string>& lines, const std::string& a,
                 const std::string& b) {
  for (const auto& l : lines) {
    if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
  }
  return false;
}

TEST(ArchiveRun, AddedScriptsWinAndDamagedArchivesAreTraced) {
  TestGame game;
  game.AddScript("main", "!V001=1\n");
  game.Build();
  // mg_data2.mbl holds a newer "main".
  WriteFile(game.Path("main.txt"), "!V001=22\n");
  RunResult pack = test::Run(
      {HOTARU_TOOL_BIN, "mbl", "pack", game.GameDir() + "/mg_data2.mbl", game.Path("main.txt")});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  // A picture archive cut inside its table, and a voice archive with an entry past its end.
  WriteBytes(game.GameDir() + "/mg_gra2.mbl", Bytes{3, 0, 0, 0, 32, 0, 0, 0, 'A'});
  Bytes past;
  AppendU32(past, 1);
  AppendU32(past, 4);
  past.insert(past.end(), {'V', 0, 0, 0});
  AppendU32(past, 20);
  AppendU32(past, 1000);
  WriteBytes(game.GameDir() + "/mg_wav1.mbl", past);

  HeadlessRun run = game.Run("wait 500\nstate @/s.json\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The newer script is the one in memory ("!V001=22" and its NUL).
  EXPECT_EQ(game.State("s.json")["ScriptLength"], 9);

  auto messages = ArchiveMessages(run);
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_TRUE(AnyContains(messages, "mg_gra2.mbl", "truncated"));
  EXPECT_TRUE(AnyContains(messages, "mg_wav1.mbl", "past the end"));
}

TEST(ArchiveRun, MissingOptionalArchivesAreSilent) {
  TestGame game;
  game.AddScript("main", "!V001=1\n");
  game.Build();
  HeadlessRun run = game.Run("wait 500\nquit\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(ArchiveMessages(run).empty());
}

}  // namespace
}  // namespace hotaru::test
