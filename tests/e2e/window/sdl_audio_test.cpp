// The demo through the real SDL backend, in this process, under SDL's dummy video and audio
// drivers: the game thread starts, replaces and streams the demo's voices, effects, ambience and
// music while SDL's audio thread mixes them. `make tsan` runs it under ThreadSanitizer, which
// checks every hand-over between the two threads.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/sdl/sdl_platform.h"
#include "shell/game.h"
#include "support/test_support.h"
#include "tools/dev_trace.h"

namespace hotaru::test {
namespace {

// The channels whose sounds the trace reports as started.
std::set<std::string> StartedChannels(const std::string& tracePath) {
  std::set<std::string> started;
  std::istringstream lines(ReadFile(tracePath));
  for (std::string line; std::getline(lines, line);) {
    auto e = nlohmann::json::parse(line, nullptr, false);
    if (!e.is_discarded() && e["ev"] == "sound" && e["action"] == "start") {
      started.insert(e["channel"].get<std::string>());
    }
  }
  return started;
}

void PushClick(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

TEST(SdlAudio, TheDemoPlaysThroughTheAudioThread) {
  // No display server may answer the close question with a real box.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir dir;
  const std::string tracePath = dir / "trace.jsonl";
  std::string error;
  std::unique_ptr<SdlPlatform> platform = SdlPlatform::Create(error);
  ASSERT_TRUE(platform) << error;
  SetPlatform(platform.get());

  // The player: clicks the story on (a click every 150 ms, in the middle of the game area)
  // until a voice and an effect have started, lets them play, then asks the window to close
  // until it does. SDL's event queue takes events from any thread.
  std::atomic<bool> finished{false};
  std::thread player([&] {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(500));
    for (;;) {
      std::set<std::string> started = StartedChannels(tracePath);
      if ((started.count("voice") && started.count("effect")) ||
          steady_clock::now() - start > seconds(60)) {
        break;
      }
      PushClick(400, 24 + 300);
      std::this_thread::sleep_for(milliseconds(150));
    }
    std::this_thread::sleep_for(milliseconds(1000));
    while (!finished) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      std::this_thread::sleep_for(milliseconds(200));
    }
  });

  StartupOptions options;
  options.gameDir = HOTARU_DEMO_DIR;
  options.saveDir = dir.path().string();
  options.currentDir = dir.path().string();
  int code = -1;
  {
    DevTrace trace(tracePath);
    Game game(options, dir / "config", &trace);
    code = game.Run();
  }
  finished = true;
  player.join();
  SetPlatform(nullptr);
  platform.reset();

  EXPECT_EQ(code, 0);
  // Sounds start only on an open device: these went through SDL's audio thread.
  const std::set<std::string> started = StartedChannels(tracePath);
  for (const char* channel : {"music", "loop", "effect", "voice"}) {
    EXPECT_TRUE(started.count(channel)) << "no " << channel << " started";
  }
}

}  // namespace
}  // namespace hotaru::test
