// Sound work: decoding a second of compressed two-channel music, and mixing one second of
// output with all five channels playing (the audio thread's whole job). The mixing goal: one
// second of five channels in under 0.5% of a second of one core (5 ms).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/mixer.h"
#include "audio/pcm_convert.h"
#include "audio/wady.h"

namespace {

using namespace hotaru;

std::vector<int16_t> Tone(size_t frames, int channels, int rate) {
  std::vector<int16_t> s(frames * size_t(channels));
  for (size_t i = 0; i < s.size(); ++i) {
    s[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i / size_t(channels)) / rate));
  }
  return s;
}

Bytes AsBytes(const std::vector<int16_t>& samples) {
  Bytes b(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16(&b[2 * i], uint16_t(samples[i]));
  return b;
}

void BM_DecodeWady_1s_Stereo44k(benchmark::State& state) {
  auto tone = Tone(44100, 2, 44100);
  Bytes entry = EncodeWady(tone.data(), 44100, 2, 44100);
  std::vector<int16_t> out(44100 * 2);
  for (auto _ : state) {
    int16_t a = 0, b = 0;
    DecodeWady(entry.data() + kWadyHeaderSize, out.data(), a, b, 2, 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 44100 * 2);
}
BENCHMARK(BM_DecodeWady_1s_Stereo44k);

// Five channels, each at its own volume, in the output format (no conversion): one second of
// output rendered in the device's 512-frame callbacks.
void BM_Mixer_5Channels_1s(benchmark::State& state) {
  Mixer mixer;
  const WaveFormat format = WaveFormat::Pcm16(2, 22050);
  Bytes sound = AsBytes(Tone(22050 * 2, 2, 22050));
  const int32_t volumes[] = {0, -300, -700, -1200, -2000};
  for (int c = 0; c < kSoundChannelCount; ++c) {
    mixer.Start(SoundChannel(c), format, sound, true, volumes[c], c == int(SoundChannel::Music));
  }
  mixer.SetMasterVolume(-100);
  std::vector<int16_t> out(512 * 2);
  for (auto _ : state) {
    for (int done = 0; done < 22050; done += 512) {
      mixer.Render(out.data(), std::min(512, 22050 - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_Mixer_5Channels_1s)->Unit(benchmark::kMicrosecond);

// The same with music at 44,100 frames a second, converted as it streams.
void BM_Mixer_5Channels_1s_MusicConverted(benchmark::State& state) {
  Mixer mixer;
  const WaveFormat format = WaveFormat::Pcm16(2, 22050);
  Bytes sound = AsBytes(Tone(22050 * 2, 2, 22050));
  Bytes music = AsBytes(Tone(44100 * 4, 2, 44100));
  const int32_t volumes[] = {0, -300, -700, -1200, -2000};
  for (int c = 0; c < kSoundChannelCount; ++c) {
    if (c == int(SoundChannel::Music)) {
      mixer.Start(SoundChannel::Music, WaveFormat::Pcm16(2, 44100), music, true, volumes[c], true);
    } else {
      mixer.Start(SoundChannel(c), format, sound, true, volumes[c]);
    }
  }
  std::vector<int16_t> out(512 * 2);
  for (auto _ : state) {
    for (int done = 0; done < 22050; done += 512) {
      mixer.Render(out.data(), std::min(512, 22050 - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
}
BENCHMARK(BM_Mixer_5Channels_1s_MusicConverted)->Unit(benchmark::kMicrosecond);

// A five-second mono voice at 44,100 frames a second resampled whole to the output format when
// it starts (on the game thread).
void BM_ConvertPcm_Voice5s_Mono44k(benchmark::State& state) {
  Bytes voice = AsBytes(Tone(44100 * 5, 1, 44100));
  std::vector<int16_t> out;
  for (auto _ : state) {
    ConvertPcm({44100, 1, SampleType::S16}, voice, 22050, 2, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ConvertPcm_Voice5s_Mono44k)->Unit(benchmark::kMillisecond);

}  // namespace
