// Killing the game while it saves: the game quick-saves over and over (files really written and
// renamed, as fast as the virtual clock lets it, each write slowed into pieces) and is killed with
// SIGKILL at random moments, many times. Every slot file left must be whole and load, and so must
// save0.dat and kaiso.dat.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "support/test_game.h"
#include "system/save_codec.h"

extern char** environ;  // NOLINT: the environment passed on to the game

namespace hotaru::test {
namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // Each write goes out in pieces 2 ms apart, so most kills land inside a write.
  std::vector<std::string> env = {"HOTARU_TEST_WRITE_PAUSE_MS=2"};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

TEST(SaveKill, EverySlotIsWholeAfterKillsInTheMiddleOfSaving) {
  TestGame game;
  game.AddScript("main", "!V001=1\n*title kill\n>葵\n「保存します」\n\\\n");
  game.Build();
  std::string input = "idle\n";
  for (int i = 0; i < 2000; ++i) input += "click 707 514\nidle\n";
  WriteFile(game.Path("input.txt"), input);
  const std::vector<std::string> args = {HOTARU_BIN,     "--headless",    "--game",
                                         game.GameDir(), "--input",       game.Path("input.txt"),
                                         "--config-dir", game.ConfigDir()};

  auto temporaryFiles = [&] {
    int n = 0;
    for (const auto& e : fs::directory_iterator(game.GameDir() + "/save"))
      if (e.path().filename().string().find(".tmp") != std::string::npos) ++n;
    return n;
  };
  std::mt19937 rng(20241212);
  constexpr int kKills = 20;
  int killed = 0, slotsChecked = 0, leftovers = 0;  // leftovers: kills inside a write
  for (int round = 0; round < kKills; ++round) {
    const pid_t pid = Spawn(args);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 300));
    if (::kill(pid, SIGKILL) == 0) ++killed;
    int status = 0;
    ::waitpid(pid, &status, 0);

    // A temporary file left now is a write this kill interrupted (the next start removes it).
    if (fs::exists(game.GameDir() + "/save")) leftovers += temporaryFiles();
    for (int slot = 1; slot <= 40; ++slot) {
      char name[32];
      std::snprintf(name, sizeof name, "/save/save%02d.dat", slot);
      const std::string path = game.GameDir() + name;
      if (!fs::exists(path)) continue;
      const Bytes bytes = ReadBytes(path);
      ASSERT_EQ(bytes.size(), kSaveFileSize) << path << " after kill " << round;
      SaveFile file;
      DecodeSaveFile(bytes, file);
      ASSERT_TRUE(SanitizeSaveFile(file).empty()) << path << " after kill " << round;
      ASSERT_EQ(NameText(file.Names.CurrentScript), "main") << path;
      ++slotsChecked;
    }
    for (const char* global : {"save0.dat", "kaiso.dat"}) {
      const std::string path = game.GameDir() + "/" + global;
      if (!fs::exists(path)) continue;
      ASSERT_EQ(fs::file_size(path), global[0] == 's' ? kGlobalFileSize : kRecollectionFileSize)
          << path << " after kill " << round;
    }
  }
  EXPECT_EQ(killed, kKills) << "the game ended before it was killed: the input is too short";
  EXPECT_GT(slotsChecked, kKills);  // the kills came while slots were being written
  RecordProperty("slots_checked", slotsChecked);
  RecordProperty("kills_inside_a_write", leftovers);
  std::printf("%d kills, %d inside a write of a slot, %d slot files checked\n", killed, leftovers,
              slotsChecked);

  // The game starts over what the kills left, saves once more and loads that quick save.
  HeadlessRun run =
      game.Run("idle\nclick 707 514\nidle\nclick 707 538\nclick 320 200\nidle\nstate @/s.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  bool loaded = false;
  for (const auto& e : run.Events("save")) loaded = loaded || e["action"] == "load";
  EXPECT_TRUE(loaded);
  EXPECT_EQ(game.State("s.json")["V"][1], 1);
  EXPECT_EQ(temporaryFiles(), 0) << "the start-up removes what the killed writes left";
}

}  // namespace
}  // namespace hotaru::test
