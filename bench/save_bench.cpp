// Saving and loading a slot, and the global-data sync that runs with both. A save happens inside
// an input event and must cost well under one 30 ms pass, the file written to the disk included;
// the banners (a second of animation by design) are left out.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "graphics/glyph_cache.h"
#include "pictures.h"
#include "platform/headless/headless_platform.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "script/script_compiler.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "system/global_data.h"
#include "system/save_game.h"
#include "text/message_window.h"

namespace {

using namespace hotaru;
namespace fs = std::filesystem;

// A story in the middle of a page over the demo background, with its script and picture in
// archives of a game folder that is also the save folder.
struct SaveBench {
  HeadlessPlatform platform;
  GlyphCache glyphs;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
  fs::path dir = fs::temp_directory_path() / ("hotaru-bench-" + std::to_string(::getpid()));

  SaveBench() {
    SetPlatform(&platform);
    fs::create_directories(dir);
    GameState& s = *state;
    s.Services.Glyphs = &glyphs;
    s.SaveDir = s.GameDir = dir.string();

    std::string source;
    for (int i = 0; i < 200; ++i) source += "\x8c\xf5\x82\xcc\x8d\x73\n\\\n";  // 光の行
    const CompiledScript script = CompileScriptSource(source);
    Write("mg_data.mbl", {{"day1", script.bytes}}, ArchiveLayout::Script);
    Write("mg_gra.mbl", {{"A001", EncodePicture(demo::Landscape(800, 600, 1), {})}},
          ArchiveLayout::General);
    s.Archives[Archive::Data] = ReadArchiveIndex((dir / "mg_data.mbl").string(), true);
    s.Archives[Archive::Gra] = ReadArchiveIndex((dir / "mg_gra.mbl").string(), false);

    FindScript(s, "day1", kLoadMain);
    s.Script.ScriptPos = 500;
    s.Layers.CurrentBgName = "A001";
    s.Text.WindowVisible = true;
    for (int i = 0; i < 150; ++i) {
      s.Text.Backlog[size_t(60 * i)] = 'x';
      s.Text.BacklogCount = i;
    }
    s.Text.BacklogWritePos = 60 * s.Text.BacklogCount;
    s.Text.ReadMarks.fill(0x55);
    for (int i = 0; i < 1000; ++i) s.Vars.Values[size_t(i)] = i;
    SyncGlobalData(s);
    SaveGame(s, 1, false);
  }
  ~SaveBench() {
    SetPlatform(nullptr);
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  void Write(const char* name, const std::vector<ArchiveSourceEntry>& entries,
             ArchiveLayout layout) {
    const BuiltArchive built = BuildArchive(entries, layout);
    FILE* f = std::fopen((dir / name).c_str(), "wb");
    std::fwrite(built.bytes.data(), 1, built.bytes.size(), f);
    std::fclose(f);
  }
};

void BM_SaveGame(benchmark::State& s) {
  SaveBench b;
  for (auto _ : s) benchmark::DoNotOptimize(SaveGame(*b.state, 1, false));
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMicrosecond);

void BM_LoadGame(benchmark::State& s) {
  SaveBench b;
  for (auto _ : s) benchmark::DoNotOptimize(LoadGame(*b.state, 1, false));
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMicrosecond);

// Nothing new since the last sync: both files are read and compared, none is written.
void BM_SyncGlobalData(benchmark::State& s) {
  SaveBench b;
  for (auto _ : s) SyncGlobalData(*b.state);
}
BENCHMARK(BM_SyncGlobalData)->Unit(benchmark::kMicrosecond);

// A read mark new at every sync: save0.dat is written (and flushed to the disk) each time.
void BM_SyncGlobalData_NewMark(benchmark::State& s) {
  SaveBench b;
  int mark = 0;
  for (auto _ : s) {
    b.state->Text.ReadMarks[size_t(mark++ % 10240)] = 0xFF;
    SyncGlobalData(*b.state);
  }
}
BENCHMARK(BM_SyncGlobalData_NewMark)->Unit(benchmark::kMicrosecond);

}  // namespace
