// hotaru's command line and input files: every way of giving it something it cannot use ends
// with a line on stderr and the documented exit code (2 usage, 1 cannot run), never with a run
// that silently does nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/test_game.h"

namespace hotaru::test {
namespace {

namespace fs = std::filesystem;

// One refused (or accepted) invocation: its arguments, the contents of input.txt, and the exit
// code and stderr text expected.
struct Row {
  const char* what;
  std::vector<std::string> args;  // "@/" stands for the test's folder, "@game" for the game
  std::string input;              // written to @/input.txt (passed with --input where wanted)
  int exitCode;
  // A substring searched for in stderr, not the whole text.
  const char* err;  // in stderr; nullptr: stderr is empty
  // Environment variables removed for this run only, used to take away every display.
  std::vector<std::string> unsetEnv = {};
};

// Replaces every "@game" with the game folder and every "@/" with game.Path(""), so "@/config"
// becomes game.Path("") followed by "config".
std::string Expand(std::string s, const TestGame& game) {
  for (size_t p; (p = s.find("@game")) != std::string::npos;) s.replace(p, 5, game.GameDir());
  for (size_t p; (p = s.find("@/")) != std::string::npos;) s.replace(p, 2, game.Path(""));
  return s;
}

// All rows share one built game; only input.txt is rewritten before each row, so a row must not
// depend on files an earlier row left behind, except the save folder checked at the end.
TEST(CommandLine, EveryBadArgumentOrInputFileIsRefusedWithItsExitCode) {
  TestGame game;
  game.AddScript("main", ":again\nあ%5\n*go again\n");
  game.Build();
  // A plain file, so any folder asked for beneath it cannot be made.
  WriteFile(game.Path("afile"), "x");
  // A folder takes the lock file's own path inside lockdir, so the lock file cannot be created
  // there.
  fs::create_directories(game.Path("lockdir/ORLEKASUMIGA10.lock"));
  // The base of most rows: headless, the test game, and a settings folder inside the test folder.
  const std::vector<std::string> headless = {"--headless", "--game", "@game", "--config-dir",
                                             "@/config"};
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> args = headless;
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Exit code 2 marks a bad argument or input line, 1 a run that cannot start; a row with nullptr
  // err also demands an empty stderr.
  const Row rows[] = {
      {"input file is a folder", with({"--input", "@/config"}), "", 2, "is a folder"},
      {"input file missing", with({"--input", "@/absent.txt"}), "", 2,
       "cannot read the input file"},
      {"input file with a byte-order mark", with({"--input", "@/input.txt"}),
       "\xEF\xBB\xBFwait 10\n", 0, nullptr},
      {"byte-order mark and a bad first line", with({"--input", "@/input.txt"}),
       "\xEF\xBB\xBF"
       "fly\n",
       2, "input.txt:1: unknown command fly"},
      {"state into a missing folder", with({"--input", "@/input.txt"}),
       "wait 10\nstate @/absent/s.json\nwait 10\n", 2, "input line 2: cannot write"},
      {"snap onto a folder", with({"--input", "@/input.txt"}), "snap @/config\n", 2,
       "input line 1: cannot write"},
      {"audio file in a missing folder", with({"--audio-out", "@/absent/a.wav"}), "", 2,
       "cannot write the audio file"},
      {"trace file in a missing folder", with({"--trace", "@/absent/t.jsonl"}), "", 2,
       "cannot write the trace file"},
      {"save folder that does not exist yet",
       with({"--save-dir", "@/new/saves", "--input", "@/input.txt"}), "wait 10\n", 0, nullptr},
      {"save folder under a file", with({"--save-dir", "@/afile/saves"}), "", 1, "the save folder"},
      {"settings folder under a file",
       {"--headless", "--game", "@game", "--config-dir", "@/afile/config"},
       "",
       1,
       "the settings folder"},
      {"settings folder where nothing can be written",
       {"--headless", "--game", "@game", "--config-dir", "/proc"},
       "",
       1,
       "the settings folder /proc cannot be used"},
      {"lock file that cannot be made",
       {"--headless", "--game", "@game", "--config-dir", "@/lockdir"},
       "",
       1,
       "ORLEKASUMIGA10.lock"},
      {"game folder missing",
       {"--headless", "--game", "@/absent", "--config-dir", "@/config"},
       "",
       1,
       "no game folder"},
      {"processor level out of range", with({"--cpu-level", "7"}), "", 2, "--cpu-level"},
      {"unknown option", with({"--fly"}), "", 2, "--fly"},
      {"input without headless",
       {"--game", "@game", "--input", "@/input.txt"},
       "",
       2,
       "need --headless"},
      {"window mode without a display",
       {"--game", "@game", "--config-dir", "@/config"},
       "",
       1,
       "--headless",
       {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Written for every row, even those that never pass --input, so that "@/input.txt" always
    // exists when a row names it.
    WriteFile(game.Path("input.txt"), Expand(row.input, game));
    std::vector<std::string> argv = {HOTARU_BIN};
    for (const auto& a : row.args) argv.push_back(Expand(a, game));
    // unsetEnv is handed to the runner so that the window-mode row starts with no display variable
    // set.
    const RunResult r = test::Run(argv, row.unsetEnv);
    EXPECT_EQ(r.exitCode, row.exitCode) << r.err;
    if (row.err) {
      EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
  }
  // Checked after the loop: the "save folder that does not exist yet" row is the only one using
  // new/saves, and its run must have created the folder and written kaiso.dat.
  EXPECT_TRUE(fs::is_directory(game.Path("new/saves")));
  EXPECT_TRUE(fs::exists(game.Path("new/saves/kaiso.dat")));
}

}  // namespace
}  // namespace hotaru::test
