// The real SDL backend, under SDL's dummy video and audio drivers: the window path starts the
// demo, shows its first screen and closes through the close question when asked to quit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace hotaru::test {
namespace {

TEST(SdlSmoke, StartsTheDemoAndClosesOnRequest) {
  TempDir dir;
  std::string trace = dir / "trace.jsonl";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string config = dir / "config";
    ::execl(HOTARU_BIN, HOTARU_BIN, "--game", HOTARU_DEMO_DIR, "--config-dir", config.c_str(),
            "--save-dir", dir.path().c_str(), "--trace", trace.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  // Let it start and show its first screen, then ask the window to close (SDL turns the
  // termination signal into a quit request). A request that comes while an effect runs is
  // refused, as the window's close button is, so it is repeated like a player would.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  int status = 0;
  bool exited = false;
  for (int i = 0; i < 300 && !exited; ++i) {
    if (i % 10 == 0) ::kill(pid, SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    exited = ::waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!exited) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the window did not close";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::vector<nlohmann::json> events;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line));
  bool loadedMain = false, asked = false, quit = false;
  for (const auto& e : events) {
    if (e["ev"] == "script" && e["name"] == "main") loadedMain = true;
    if (e["ev"] == "msgbox" && e["text"] == "ゲームを終了しますか？") asked = true;
    if (e["ev"] == "quit") quit = true;
  }
  EXPECT_TRUE(loadedMain);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(quit);
}

// Without a sound device the window runs silently and says so in one line; the ALSA library's
// own complaints (eight lines when there is no sound card) do not reach the terminal. A device
// name that cannot exist makes ALSA fail the same way on any machine.
TEST(SdlSmoke, WithoutASoundDeviceSaysSoOnceAndNothingElse) {
  TempDir dir;
  std::string trace = dir / "trace.jsonl", err = dir / "stderr.txt";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errFile, 2);
    ::unsetenv("DISPLAY");
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "alsa", 1);
    ::setenv("AUDIODEV", "hotaru_no_such_device", 1);
    std::string config = dir / "config";
    ::execl(HOTARU_BIN, HOTARU_BIN, "--game", HOTARU_DEMO_DIR, "--config-dir", config.c_str(),
            "--save-dir", dir.path().c_str(), "--trace", trace.c_str(), (char*)nullptr);
    ::_exit(127);
  }
  // The sound device is opened during start-up, before the first script loads.
  bool started = false;
  for (int i = 0; i < 200 && !started; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    started = ReadFile(trace).find("\"ev\":\"script\"") != std::string::npos;
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(started) << "the demo did not start";
  EXPECT_EQ(ReadFile(err), "hotaru: no sound device: playing silently\n");
}

}  // namespace
}  // namespace hotaru::test
