// The reference every full-screen kernel is measured against: one copy of a 800x600 surface.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_Memcpy_FullScreen(benchmark::State& state) {
  std::vector<unsigned char> src(800 * 600 * 3, 0x5A), dst(800 * 600 * 3);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}
BENCHMARK(BM_Memcpy_FullScreen);
