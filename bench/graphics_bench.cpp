// Full-screen kernels and picture decoders, measured against BM_Memcpy_FullScreen (kernels) and
// against zlib and libjpeg on the same 800x600 picture (decoders).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>

#include "graphics/kernels.h"
#include "pictures.h"
#include "resources/picture_codec.h"

namespace {

using namespace hotaru;

// Every byte of a screen-size bitmap comes from a Mersenne Twister seeded with `seed`, keeping the
// low 8 bits of each draw, so a given seed gives the same noise on every run.
Bitmap NoiseSurface(uint32_t seed) {
  Bitmap b(kScreenWidth, kScreenHeight);
  std::mt19937 rng(seed);
  for (auto& p : b.Pixels) p = uint8_t(rng());
  return b;
}

struct Surfaces {
  Bitmap a = NoiseSurface(1), b = NoiseSurface(2), m = NoiseSurface(3),
         out{kScreenWidth, kScreenHeight};
};

// Built on the first call and shared by the four kernel benchmarks, so the noise is never
// generated inside a timed loop; seeds 1, 2 and 3 keep a, b and m distinct.
Surfaces& TheSurfaces() {
  static Surfaces s;
  return s;
}

// Counts one output surface of bytes per iteration, and labels the result with KernelLevelName()
// so runs at different kernel levels can be told apart.
void Finish(benchmark::State& state, Bitmap& out) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.Pixels.size()));
  state.SetLabel(KernelLevelName());
}

void BM_CrossFade_FullScreen(benchmark::State& state) {
  auto& s = TheSurfaces();
  int w = 0;
  for (auto _ : state) {
    CrossFade(s.a, s.b, w, s.out);
    // The weight cycles 0, 16, ..., 240 and back to 0, so sixteen blend weights share the timing;
    // ClobberMemory keeps the writes to out from being dropped.
    w = (w + 16) & 255;
    benchmark::ClobberMemory();
  }
  Finish(state, s.out);
}
BENCHMARK(BM_CrossFade_FullScreen);

void BM_MaskedBlend_FullScreen(benchmark::State& state) {
  auto& s = TheSurfaces();
  for (auto _ : state) {
    MaskedBlend(s.a, s.b, s.m, s.out);
    benchmark::ClobberMemory();
  }
  Finish(state, s.out);
}
BENCHMARK(BM_MaskedBlend_FullScreen);

void BM_ScaleRows_FullScreen(benchmark::State& state) {
  auto& s = TheSurfaces();
  for (auto _ : state) {
    ScaleRows(s.a, 160, s.out);
    benchmark::ClobberMemory();
  }
  Finish(state, s.out);
}
BENCHMARK(BM_ScaleRows_FullScreen);

void BM_AddSaturated_FullScreen(benchmark::State& state) {
  auto& s = TheSurfaces();
  for (auto _ : state) {
    AddSaturated(s.a, s.b, s.out);
    benchmark::ClobberMemory();
  }
  Finish(state, s.out);
}
BENCHMARK(BM_AddSaturated_FullScreen);

// The demo's photographic background, as the game stores it and as the peers would.
const Bitmap& Photo() {
  static const Bitmap photo = demo::Landscape(800, 600, 1);
  return photo;
}

void BM_DecodePicture_800x600(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed; the packed counter reports this size
  // beside the zlib and JPEG figures.
  const Bytes entry = EncodePicture(Photo(), {.RunLength = true, .Difference = true});
  Bitmap out;
  for (auto _ : state) {
    if (!DecodePicture(entry, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.Pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Photo().Pixels.size()));
  state.counters["packed"] = double(entry.size());
}
BENCHMARK(BM_DecodePicture_800x600);

void BM_ZlibInflate_800x600(benchmark::State& state) {
  const Bytes& raw = Photo().Pixels;
  uLongf packedSize = compressBound(uLong(raw.size()));
  Bytes packed(packedSize);
  // compress2 at level 6 writes the real compressed length back into packedSize, and the resize
  // trims the compressBound worst case down to it.
  compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 6);
  packed.resize(packedSize);
  Bytes out(raw.size());
  for (auto _ : state) {
    // Reset each pass, because uncompress reads this as the buffer capacity and overwrites it with
    // the length it produced.
    uLongf outSize = uLongf(out.size());
    if (uncompress(out.data(), &outSize, packed.data(), uLong(packed.size())) != Z_OK)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
  state.counters["packed"] = double(packed.size());
}
BENCHMARK(BM_ZlibInflate_800x600);

void BM_DecodeJpeg_800x600(benchmark::State& state) {
  const Bytes jpeg = EncodeJpeg(Photo(), 90);
  Bitmap out;
  for (auto _ : state) {
    if (!DecodeJpeg(jpeg, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.Pixels.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Photo().Pixels.size()));
  state.counters["packed"] = double(jpeg.size());
}
BENCHMARK(BM_DecodeJpeg_800x600);

}  // namespace
