// Archive index work: parsing a large table at start-up, and the linear name lookup every
// picture, sound and script load makes (up to three archives per picture).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "resources/archive.h"
#include "resources/archive_format.h"

namespace {

using namespace hotaru;

Bytes LargeArchive(int count) {
  std::vector<ArchiveSourceEntry> entries;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "bg_%05d_a", i);
    entries.push_back({name, Bytes(16, uint8_t(i))});
  }
  return BuildArchive(entries, ArchiveLayout::General).bytes;
}

void BM_ArchiveParseIndex(benchmark::State& state) {
  Bytes bytes = LargeArchive(int(state.range(0)));
  for (auto _ : state) {
    auto parsed = ParseArchiveIndex(bytes, bytes.size(), ArchiveLayout::General);
    benchmark::DoNotOptimize(parsed.index.Count);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ArchiveParseIndex)->Arg(5000);

// The worst lookup: a name that is absent (every entry compared).
void BM_ArchiveFindAbsent(benchmark::State& state) {
  Bytes bytes = LargeArchive(int(state.range(0)));
  ArchiveIndex index = ParseArchiveIndex(bytes, bytes.size(), ArchiveLayout::General).index;
  for (auto _ : state) benchmark::DoNotOptimize(index.Find("bg_99999_z"));
}
BENCHMARK(BM_ArchiveFindAbsent)->Arg(5000);

// One entry read: open, seek, read, close.
void BM_ArchiveReadEntry(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "hotaru-bench-archive.mbl").string();
  Bytes bytes = LargeArchive(2000);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ArchiveIndex index = ReadArchiveIndex(path, false);
  for (auto _ : state) benchmark::DoNotOptimize(ReadEntry(index, 1000));
  std::filesystem::remove(path);
}
BENCHMARK(BM_ArchiveReadEntry);

}  // namespace
