/*
 * Builds a small game for headless runs. The Add methods only record script sources, definitions,
 * pictures, archive entries and settings lines in the object. Build writes them under the
 * temporary folder and packs them into the game folder with hotaru-tool. Run writes the input
 * commands, starts hotaru headless with a fresh trace and parses that trace line by line as JSON.
 * State then reads a JSON file that the run wrote. The calls must come in that order: Add, Build,
 * Run, State.
 */
#include "support/test_game.h"

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "resources/picture_codec.h"

namespace hotaru::test {

// An event with no "ev" field compares as the empty string, so it never matches a non-empty name.
std::vector<nlohmann::json> HeadlessRun::Events(const std::string& ev) const {
  std::vector<nlohmann::json> out;
  for (const auto& e : trace)
    if (e.value("ev", "") == ev) out.push_back(e);
  return out;
}

// Both folders exist from the start, so Build and Run can write into them straight away.
TestGame::TestGame() {
  std::filesystem::create_directories(GameDir());
  std::filesystem::create_directories(ConfigDir());
}

void TestGame::AddScript(const std::string& name, const std::string& source) {
  // Adding a name a second time replaces the earlier source.
  scripts_[name] = source;
}

void TestGame::AddDefinition(const std::string& name, const std::string& source) {
  definitions_[name] = source;
}

void TestGame::AddPicture(const std::string& name, const Bitmap& picture) {
  pictures_[name] = picture;
}

void TestGame::AddEntry(const std::string& archive, const std::string& name, const Bytes& data) {
  entries_[archive][name] = data;
}

void TestGame::AddSetting(const std::string& line) { settings_ += line + "\n"; }

// Scripts and definitions are written as text files under src/ and packed together, in a single
// pack command, into mg_data.mbl.
void TestGame::Build() {
  std::vector<std::string> pack = {HOTARU_TOOL_BIN, "mbl", "pack", GameDir() + "/mg_data.mbl",
                                   "--script"};
  for (const auto& [name, source] : scripts_) {
    std::string path = Path("src/" + name + ".txt");
    WriteFile(path, source);
    pack.push_back(path);
  }
  for (const auto& [name, source] : definitions_) {
    std::string path = Path("src/" + name + ".txt");
    WriteFile(path, source);
    pack.push_back(path);
  }
  RunResult r = hotaru::test::Run(pack);
  // A failed ASSERT here leaves Build at once, and the later archives are not packed.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The settings file is written only when some setting was added, and its lines go under one
  // section header.
  if (!settings_.empty())
    WriteFile(ConfigDir() + "/registry.ini", "[Software\\ORLE\\QARVS]\n" + settings_);
  if (!pictures_.empty()) {
    std::filesystem::create_directories(Path("pictures"));
    for (const auto& [name, picture] : pictures_)
      WriteBytes(Path("pictures/" + name + ".gra"), EncodePicture(picture, {}));
    RunResult p = hotaru::test::Run({HOTARU_TOOL_BIN, "mbl", "pack", GameDir() + "/mg_gra.mbl",
                                     "--from", Path("pictures")});
    ASSERT_EQ(p.exitCode, 0) << p.err;
  }
  for (const auto& [archive, entries] : entries_) {
    const std::string folder = Path("entries/" + archive);
    std::filesystem::create_directories(folder);
    for (const auto& [name, data] : entries) WriteBytes(folder + "/" + name, data);
    RunResult p = hotaru::test::Run(
        {HOTARU_TOOL_BIN, "mbl", "pack", GameDir() + "/" + archive, "--from", folder});
    ASSERT_EQ(p.exitCode, 0) << p.err;
  }
  // Each of these archives is packed empty unless pictures or entries already built it. For
  // example, with pictures and no entries, only mg_bgm.mbl and mg_anim.mbl are packed empty.
  for (const char* name : {"mg_gra.mbl", "mg_bgm.mbl", "mg_anim.mbl"}) {
    if (std::string(name) == "mg_gra.mbl" && !pictures_.empty()) continue;
    if (entries_.count(name)) continue;
    RunResult e = hotaru::test::Run({HOTARU_TOOL_BIN, "mbl", "pack", GameDir() + "/" + name});
    ASSERT_EQ(e.exitCode, 0) << e.err;
  }
}

void TestGame::RemoveFile(const std::string& name) {
  std::filesystem::remove(GameDir() + "/" + name);
}

// Replaces every "@/" with the folder and a slash. For example, "state @/s.json" in folder /tmp/t
// becomes "state /tmp/t/s.json".
static std::string Expand(std::string text, const std::string& dir) {
  for (size_t p; (p = text.find("@/")) != std::string::npos;) text.replace(p, 2, dir + "/");
  return text;
}

HeadlessRun TestGame::Run(const std::string& input, const std::vector<std::string>& extraArgs) {
  std::string inputPath = Path("input.txt"), tracePath = Path("trace.jsonl");
  WriteFile(inputPath, Expand(input, dir_.path().string()));
  // Removing the trace of an earlier run keeps its events out of this run's results.
  std::filesystem::remove(tracePath);
  std::vector<std::string> argv = {HOTARU_BIN,   "--headless",   "--game",  GameDir(),
                                   "--input",    inputPath,      "--trace", tracePath,
                                   "--config-dir", ConfigDir()};
  argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
  RunResult r = hotaru::test::Run(argv);
  HeadlessRun run;
  run.exitCode = r.exitCode;
  run.err = r.err;
  std::istringstream lines(ReadFile(tracePath));
  // Empty lines are skipped, and a line that is not valid JSON makes parse throw.
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) run.trace.push_back(nlohmann::json::parse(line));
  return run;
}

// The name is read relative to the run folder, which is where "@/NAME" in the input pointed.
nlohmann::json TestGame::State(const std::string& name) const {
  return nlohmann::json::parse(ReadFile(Path(name)));
}

}  // namespace hotaru::test
