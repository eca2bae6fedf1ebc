// Damaged game folders: what the player is told, the exit code, and whether the game went on.
// Only what leaves nothing to play (no usable script archive, no "main", a required archive that
// cannot be read, no game folder) ends the run; everything else is traced and played past.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/bytes.h"
#include "support/test_game.h"

namespace hotaru::test {
namespace {

namespace fs = std::filesystem;

// The text that both the message box and stderr must show whenever a case ends with exit code 1.
const char* kDataMissing = "ゲームデータを読み込めません。";

// The first n bytes of the file, or the whole file when it is shorter than n.
Bytes Head(const std::string& path, size_t n) {
  Bytes b = ReadBytes(path);
  b.resize(std::min(b.size(), n));
  return b;
}

// A general archive of one entry whose data runs past the end of the file.
Bytes EntryPastTheEnd() {
  // Twenty bytes in all, built from five 32-bit values; the same bytes as the voice archive in the
  // archive run test.
  Bytes b;
  AppendU32(b, 1);
  AppendU32(b, 4);
  b.insert(b.end(), {'V', 0, 0, 0});
  AppendU32(b, 20);
  AppendU32(b, 1000);
  return b;
}

// A script archive holding only the script "other".
void PackScripts(const TestGame& game, const std::string& archive,
                 const std::vector<std::pair<std::string, std::string>>& scripts) {
  // Writes each name/source pair to pack/<name>.txt and packs them all, with --script, into the
  // named archive; the "no script main" case relies on this taking the place of the archive Build
  // made. A failed pack stops this helper through ASSERT_EQ, not the whole test.
  std::vector<std::string> argv = {HOTARU_TOOL_BIN, "mbl", "pack", game.GameDir() + "/" + archive,
                                   "--script"};
  for (const auto& [name, source] : scripts) {
    WriteFile(game.Path("pack/" + name + ".txt"), source);
    argv.push_back(game.Path("pack/" + name + ".txt"));
  }
  RunResult r = Run(argv);
  ASSERT_EQ(r.exitCode, 0) << r.err;
}

// One kind of damage applied to a freshly built game, with the exit code, the message expected and
// whether the script still ran.
struct Damage {
  const char* what;
  std::function<void(TestGame&)> apply;
  int exitCode;
  const char* message;  // in stderr or in a trace message
  bool wentOn;          // the script ran
};

// Exit code 1 cases must leave the script unrun and show the message box; exit code 0 cases must
// run the script with no box and nothing on stderr.
TEST(DamagedGame, EachDamageIsReportedAndOnlyWhatLeavesNothingToPlayEndsTheRun) {
  // Full path of a file in the game folder.
  auto file = [](TestGame& g, const char* name) { return g.GameDir() + "/" + name; };
  const Damage cases[] = {
      {"no mg_data.mbl", [&](TestGame& g) { g.RemoveFile("mg_data.mbl"); }, 1,
       "mg_data.mbl: missing", false},
      {"mg_data.mbl empty", [&](TestGame& g) { WriteBytes(file(g, "mg_data.mbl"), {}); }, 1,
       "mg_data.mbl: header truncated (0 bytes)", false},
      {"mg_data.mbl table cut short",
       [&](TestGame& g) { WriteBytes(file(g, "mg_data.mbl"), Head(file(g, "mg_data.mbl"), 20)); },
       1, "mg_data.mbl: entry table truncated", false},
      {"mg_data.mbl counts 0xFFFFFFFF entries",
       [&](TestGame& g) {
         // The first 32-bit value is the entry count, as the expected message with 4294967295
         // entries shows.
         Bytes b = ReadBytes(file(g, "mg_data.mbl"));
         WriteU32(b.data(), 0xFFFFFFFFu);
         WriteBytes(file(g, "mg_data.mbl"), b);
       },
       1, "entry table truncated (4294967295 entries", false},
      {"mg_data.mbl is a folder",
       [&](TestGame& g) {
         // The archive is removed first so that a folder can take its name.
         g.RemoveFile("mg_data.mbl");
         fs::create_directory(file(g, "mg_data.mbl"));
       },
       1, "mg_data.mbl: is a folder", false},
      {"no script main",
       [&](TestGame& g) {
         PackScripts(g, "mg_data.mbl", {{"other", "!V001=1\n"}});
       },
       1, "mg_data.mbl: holds no usable script \"main\"", false},
      {"main runs past the end of mg_data.mbl",
       [&](TestGame& g) {
         // Dropping the last byte leaves the data of entry 0 ending past the file, which is
         // refused.
         Bytes b = ReadBytes(file(g, "mg_data.mbl"));
         b.pop_back();
         WriteBytes(file(g, "mg_data.mbl"), b);
       },
       1, "entry 0 \"MAIN\" refused", false},
      {"main only in mg_data2.mbl",
       [&](TestGame& g) {
         // mg_data.mbl still holds a script, just not "main"; main is found in mg_data2.mbl and
         // the run goes on with exit code 0.
         PackScripts(g, "mg_data.mbl", {{"other", "*end\n"}});
         PackScripts(g, "mg_data2.mbl", {{"main", "!V001=1\n"}});
       },
       0, nullptr, true},
      {"mg_gra.mbl is a folder",
       [&](TestGame& g) {
         g.RemoveFile("mg_gra.mbl");
         fs::create_directory(file(g, "mg_gra.mbl"));
       },
       1, "mg_gra.mbl: is a folder", false},
      {"mg_bgm.mbl empty", [&](TestGame& g) { WriteBytes(file(g, "mg_bgm.mbl"), {}); }, 1,
       "mg_bgm.mbl: header truncated (0 bytes)", false},
      {"no mg_anim.mbl", [&](TestGame& g) { g.RemoveFile("mg_anim.mbl"); }, 1,
       "mg_anim.mbl: missing", false},
      {"mg_gra2.mbl cut inside its table",
       [&](TestGame& g) {
         // A table claiming more entries than the nine bytes can hold.
         WriteBytes(file(g, "mg_gra2.mbl"), Bytes{3, 0, 0, 0, 32, 0, 0, 0, 'A'});
       },
       0, "MBL: mg_gra2.mbl: entry table truncated", true},
      {"mg_data2.mbl empty", [&](TestGame& g) { WriteBytes(file(g, "mg_data2.mbl"), {}); }, 0,
       "MBL: mg_data2.mbl: header truncated (0 bytes)", true},
      {"mg_se0.mbl is a folder", [&](TestGame& g) { fs::create_directory(file(g, "mg_se0.mbl")); },
       0, "MBL: mg_se0.mbl: is a folder", true},
      {"an entry of mg_wav1.mbl past its end",
       [&](TestGame& g) { WriteBytes(file(g, "mg_wav1.mbl"), EntryPastTheEnd()); }, 0,
       "runs past the end of the file", true},
      {"no game folder", [&](TestGame& g) { fs::remove_all(g.GameDir()); }, 1, "no game folder",
       false},
      {"an empty game folder",
       [&](TestGame& g) {
         fs::remove_all(g.GameDir());
         fs::create_directory(g.GameDir());
       },
       1, "holds no game archives", false},
  };
  // Unlike the command-line rows, every case gets its own game, so no damage leaks into the next
  // one.
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    TestGame game;
    game.AddScript("main", "!V001=1\n");
    game.Build();
    c.apply(game);
    // No quit command: the run ends after the input is used up, and the state file is written only
    // if the game was still running.
    const HeadlessRun run = game.Run("wait 300\nstate @/s.json\n");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;

    // The expected message may come from stderr or from any trace message, so both are searched
    // together.
    std::string seen = run.err;
    for (const auto& e : run.Events("trace")) seen += e["msg"].get<std::string>() + "\n";
    if (c.message) {
      EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    }

    // "!V001=1" in main sets V[1] to 1, so a state file showing it proves the script ran.
    const bool wentOn = fs::exists(game.Path("s.json")) && game.State("s.json")["V"][1] == 1;
    EXPECT_EQ(wentOn, c.wentOn);
    const auto boxes = run.Events("msgbox");
    // A run that cannot play says so in a message box and repeats the same text on stderr.
    if (c.exitCode == 1) {
      // The message box, and the same message on stderr.
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes[0]["text"], kDataMissing);
      EXPECT_NE(run.err.find(kDataMissing), std::string::npos) << run.err;
      // Only the two game-folder cases have "game folder" in their description; with no archives
      // at all the message must still appear once.
      if (std::string(c.what).find("game folder") != std::string::npos) {
        EXPECT_EQ(boxes.size(), 1u);  // said once, not once for each missing archive
      }
    } else {
      // Damage the game plays past is reported only in the trace: no box and an empty stderr.
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(run.err, "");
    }
  }
}

}  // namespace
}  // namespace hotaru::test
