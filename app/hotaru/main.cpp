// hotaru: plays the game whose mg_*.mbl archives are in a folder, in a window or headless.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "common/calendar.h"
#include "platform/headless/headless_platform.h"
#include "platform/instance_lock.h"
#include "platform/sdl/sdl_platform.h"
#include "shell/automation.h"
#include "shell/game.h"
#include "shell/game_state.h"
#include "tools/dev_trace.h"

namespace {

// A folder the game keeps files in: created when missing; nullopt when it can be used, else why
// not (a file cannot be created in it).
std::optional<std::string> FolderProblem(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // error_code overloads are used throughout, so a failed filesystem query returns a message
  // instead of throwing.
  if (!fs::is_directory(folder, ec)) {
    if (fs::exists(folder, ec)) return "it is not a folder";
    if (!fs::create_directories(folder, ec)) return "cannot create it: " + ec.message();
  }
  // The probe file is created and removed at once to prove that files can be written here; the
  // process id in its name keeps two starting copies from colliding.
  const std::string probe =
      (fs::path(folder) / (".hotaru-probe-" + std::to_string(::getpid()))).string();
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) return std::string("cannot write in it: ") + std::strerror(errno);
  std::fclose(f);
  std::remove(probe.c_str());
  return std::nullopt;
}

// The first non-empty source wins: $XDG_CONFIG_HOME/hotaru, then $HOME/.config/hotaru, else
// ".hotaru" relative to the current folder.
std::string DefaultConfigDir() {
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    return std::string(xdg) + "/hotaru";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::string(home) + "/.config/hotaru";
  return ".hotaru";
}

// What the failed start-up checks showed in their message boxes, repeated for the terminal.
void ReportStartupFailures(hotaru::Game& game) {
  // Run after Game::Run has returned, so every failure recorded during start-up is listed.
  for (const std::string& line : game.State().StartupFailures)
    std::fprintf(stderr, "hotaru: %s\n", line.c_str());
}

}  // namespace

// Exit codes: 2 for bad arguments or unreadable inputs, 1 when the folders, the lock or the window
// cannot be used, and otherwise whatever Game::Run returns.
int main(int argc, char** argv) {
  using namespace hotaru;

  CLI::App app{"hotaru: plays the game whose mg_*.mbl archives are in the game folder"};
  std::string gameDir = ".";
  std::string configDir = DefaultConfigDir();
  std::string saveDir, inputPath, tracePath, audioOut, startDate;
  bool headless = false, realtime = false;
  int cpuLevel = -1;
  uint32_t frameCost = 0;
  app.add_option("--game", gameDir, "folder of the game's archives (default: the current folder)");
  app.add_flag("--headless", headless, "run without a window (virtual clock; see docs/headless.md)");
  app.add_option("--input", inputPath, "headless: file of input commands, one a line");
  app.add_option("--trace", tracePath, "write the developer trace (JSON lines) to this file");
  app.add_flag("--realtime", realtime, "headless: use the real clock instead of the virtual one");
  app.add_option("--config-dir", configDir, "folder of the settings file and the instance lock")
      ->default_str(configDir);
  app.add_option("--save-dir", saveDir,
                 "folder of save/, save0.dat, kaiso.dat and MOST0.dat (default: the game folder "
                 "when it can be written, else $XDG_DATA_HOME/hotaru/<game folder name>)");
  app.add_option("--date", startDate,
                 "headless: the date and time at the start of the run, YYYY-MM-DDTHH:MM:SS "
                 "(default: now); save files count from it with the clock");
  app.add_option("--cpu-level", cpuLevel, "force the processor level (2: vector kernels; below 2: "
                                          "the fallbacks)")
      ->check(CLI::Range(0, 2));
  app.add_option("--frame-cost", frameCost,
                 "headless: every update of the window costs this many ms of virtual time, as "
                 "on a slow machine (animations then drop frames)")
      ->check(CLI::Range(0, 10000));
  app.add_option("--audio-out", audioOut, "headless: write everything the mixer plays to a WAV file");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version also end parsing with a ParseError, and app.exit returns 0 for them;
    // every other parse error exits with 2.
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  // These options only act on the headless platform, so they are refused rather than silently
  // ignored in a window.
  if (!headless && (!inputPath.empty() || realtime || !audioOut.empty() || !startDate.empty() ||
                    frameCost != 0)) {
    std::fprintf(stderr,
                 "hotaru: --input, --realtime, --audio-out, --date and --frame-cost need "
                 "--headless\n");
    return 2;
  }
  std::optional<CalendarTime> start;
  // start stays empty when --date is not given, and the headless platform then starts at the
  // current time.
  if (!startDate.empty() && !(start = ParseCalendarTime(startDate))) {
    std::fprintf(stderr, "hotaru: --date %s is not a date of the form YYYY-MM-DDTHH:MM:SS\n",
                 startDate.c_str());
    return 2;
  }

  std::vector<AutomationCommand> commands;
  if (headless) {
    std::string text = "idle\n";  // without an input file: run until the game waits
    if (!inputPath.empty()) {
      std::error_code ec;
      if (std::filesystem::is_directory(inputPath, ec)) {
        std::fprintf(stderr, "hotaru: the input file %s is a folder\n", inputPath.c_str());
        return 2;
      }
      std::ifstream in(inputPath, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "hotaru: cannot read the input file %s\n", inputPath.c_str());
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      text = ss.str();
    }
    // An error names the input file; when the built-in "idle" text is parsed the path is empty.
    ParsedInput parsed = ParseAutomation(text);
    if (!parsed.error.empty()) {
      std::fprintf(stderr, "hotaru: %s:%s\n", inputPath.c_str(), parsed.error.c_str());
      return 2;
    }
    commands = std::move(parsed.commands);
  }

  // The settings folder and the lock in it: only one copy per settings folder. A second start
  // ends at once, silently; a folder where the lock cannot be taken is refused rather than run
  // unlocked beside another copy.
  if (auto problem = FolderProblem(configDir)) {
    std::fprintf(stderr, "hotaru: the settings folder %s cannot be used: %s\n", configDir.c_str(),
                 problem->c_str());
    return 1;
  }
  InstanceLock lock(configDir);
  // A second copy exits with 1 and prints nothing; a lock that simply could not be taken prints
  // its problem instead.
  if (lock.HeldElsewhere()) return 1;
  if (!lock.Held()) {
    std::fprintf(stderr, "hotaru: %s\n", lock.Problem().c_str());
    return 1;
  }
  // Checked only when given; without it the save folder is left to the game to choose.
  if (!saveDir.empty()) {
    if (auto problem = FolderProblem(saveDir)) {
      std::fprintf(stderr, "hotaru: the save folder %s cannot be used: %s\n", saveDir.c_str(),
                   problem->c_str());
      return 1;
    }
  }

  std::unique_ptr<DevTrace> trace;
  if (!tracePath.empty()) {
    // trace stays null without --trace, and Game receives that null through trace.get().
    trace = std::make_unique<DevTrace>(tracePath);
    if (!trace->Ok()) {
      std::fprintf(stderr, "hotaru: cannot write the trace file %s\n", tracePath.c_str());
      return 2;
    }
  }

  StartupOptions options;
  options.gameDir = gameDir;
  options.saveDir = saveDir;
  options.currentDir = std::filesystem::current_path().string();
  // -1 means not forced; only a value from the 0..2 range is passed on.
  if (cpuLevel >= 0) options.cpuLevel = cpuLevel;

  if (headless) {
    HeadlessPlatform::Options po;
    po.realtime = realtime;
    po.startDate = start;
    po.presentCostMs = frameCost;
    HeadlessPlatform platform(po);
    // The audio capture file is opened before the game starts, so an unwritable path ends the run
    // early with code 2.
    if (!audioOut.empty() && !platform.NullAudio().SetCaptureFile(audioOut)) {
      std::fprintf(stderr, "hotaru: cannot write the audio file %s\n", audioOut.c_str());
      return 2;
    }
    // The platform and automation are locals, so the global platform pointer and the driver are
    // cleared below before this block returns.
    SetPlatform(&platform);
    Automation automation(platform, std::move(commands));
    platform.SetDriver(&automation);
    int code;
    {
      Game game(options, configDir, trace.get());
      automation.Attach(&game.State());
      code = game.Run();
      automation.Attach(nullptr);
      ReportStartupFailures(game);
    }
    platform.SetDriver(nullptr);
    SetPlatform(nullptr);
    return code;
  }

  std::string error;
  // On failure, error holds the reason shown in the message.
  auto platform = SdlPlatform::Create(error);
  if (!platform) {
    std::fprintf(stderr, "hotaru: no window can be opened here (%s); use --headless\n",
                 error.c_str());
    return 1;
  }
  SetPlatform(platform.get());
  int code;
  {
    // Scoped like the headless branch, so Game is destroyed while the platform pointer is still
    // set.
    Game game(options, configDir, trace.get());
    code = game.Run();
    ReportStartupFailures(game);
  }
  SetPlatform(nullptr);
  return code;
}
