/*
 * Tests the software mixer, which plays one sound per channel into interleaved 16-bit stereo at
 * 22050 Hz. Sounds in the output format must pass bit for bit at volume 0, and other PCM formats
 * are converted. Volumes are in hundredths of a decibel and the mix saturates. Looping, streaming
 * with writes, and Skip must land where Render would. A stress test hands sounds over while
 * another thread renders. The last tests drive NullAudioDevice with a counting source to check its
 * virtual clock and its wave capture.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "audio/wave_file.h"
#include "platform/headless/null_audio.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

// Each sample becomes two bytes, stored with WriteU16.
Bytes ToBytes(const std::vector<int16_t>& samples) {
  Bytes b(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16(&b[2 * i], uint16_t(samples[i]));
  return b;
}

// The noise is deterministic for a seed and spans -amplitude - 1 to amplitude, which is the full
// int16 range by default.
std::vector<int16_t> Noise(size_t count, uint32_t seed, int amplitude = 32767) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-amplitude - 1, amplitude);
  std::vector<int16_t> s(count);
  for (auto& v : s) v = int16_t(d(rng));
  return s;
}

// The buffer holds interleaved stereo, two samples per frame.
std::vector<int16_t> Render(Mixer& mixer, int frames) {
  std::vector<int16_t> out(size_t(frames) * 2);
  mixer.Render(out.data(), frames);
  return out;
}

// This is the output format: stereo, 16-bit, 22050 Hz, so sounds in it need no conversion.
const WaveFormat kDevice = WaveFormat::Pcm16(2, 22050);

// 3000 frames are followed by 500 frames of silence. A finished one-shot stops playing but keeps
// its buffer.
TEST(Mixer, DeviceFormatAtFullVolumePassesBitExact) {
  Mixer mixer;
  auto sound = Noise(2 * 3000, 1);
  ASSERT_TRUE(mixer.Start(SoundChannel::Voice, kDevice, ToBytes(sound), false, 0));
  auto out = Render(mixer, 3500);
  EXPECT_TRUE(std::equal(sound.begin(), sound.end(), out.begin()));
  for (size_t i = sound.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  EXPECT_FALSE(mixer.IsPlaying(SoundChannel::Voice));
  EXPECT_TRUE(mixer.Holds(SoundChannel::Voice));  // a finished one-shot keeps its buffer
}

// Volume 0 is unattenuated: at the output rate every PCM format reaches the mix bit for bit,
// 8-bit samples widened by 256 and a mono sound copied to both channels, to the very last frame
// whatever the frame count; fixed, looping and streaming buffers alike.
TEST(Mixer, EveryFormatAtTheOutputRatePassesBitExactAtFullVolume) {
  struct Format {
    const char* what;
    int channels, bits;
  };
  const Format formats[] = {{"mono 16", 1, 16}, {"stereo 16", 2, 16}, {"mono 8", 1, 8},
                            {"stereo 8", 2, 8}};
  struct Use {
    const char* what;
    SoundChannel channel;
    bool looping, streaming;
  };
  const Use uses[] = {{"one-shot", SoundChannel::Voice, false, false},
                      {"looping", SoundChannel::LoopEffect, true, false},
                      {"stream", SoundChannel::Music, true, true}};
  for (const Format& f : formats) {
    for (const Use& u : uses) {
      for (size_t frames = 1000; frames < 1004; ++frames) {  // every remainder of frames / 4
        WaveFormat format = WaveFormat::Pcm16(f.channels, 22050);
        format.BitsPerSample = uint16_t(f.bits);
        format.BlockAlign = uint16_t(f.channels * f.bits / 8);
        format.AvgBytesPerSec = 22050u * format.BlockAlign;
        const std::vector<int16_t> noise = Noise(frames * size_t(f.channels), uint32_t(frames));
        Bytes pcm;
        std::vector<int16_t> expected;  // two channels, a sound and a half
        for (size_t i = 0; i < frames * 3 / 2; ++i) {
          for (int c = 0; c < 2; ++c) {
            size_t sample = (i % frames) * size_t(f.channels) + size_t(f.channels == 2 ? c : 0);
            int16_t v = f.bits == 16 ? noise[sample] : int16_t((noise[sample] >> 8) * 256);
            expected.push_back(i >= frames && !u.looping ? 0 : v);
          }
        }
        for (int16_t v : noise) {
          if (f.bits == 8) {
            pcm.push_back(uint8_t((v >> 8) + 128));
          } else {
            pcm.push_back(uint8_t(v));
            pcm.push_back(uint8_t(uint16_t(v) >> 8));
          }
        }
        Mixer mixer;
        ASSERT_TRUE(mixer.Start(u.channel, format, pcm, u.looping, 0, u.streaming));
        const std::vector<int16_t> out = Render(mixer, int(frames * 3 / 2));
        size_t wrong = 0;
        while (wrong < out.size() && out[wrong] == expected[wrong]) ++wrong;
        EXPECT_EQ(wrong, out.size()) << f.what << ", " << u.what << ", " << frames
                                     << " frames: sample " << wrong << " is " << out[wrong]
                                     << ", not " << expected[wrong];
      }
    }
  }
}

// Positions are source bytes: 100 frames of 4 bytes give 400.
TEST(Mixer, PlayPositionAdvancesAsFramesAreConsumed) {
  Mixer mixer;
  ASSERT_TRUE(mixer.Start(SoundChannel::Effect, kDevice, Bytes(4000 * 4), false, 0));
  EXPECT_EQ(mixer.PlayPosition(SoundChannel::Effect), 0u);
  Render(mixer, 100);
  EXPECT_EQ(mixer.PlayPosition(SoundChannel::Effect), 400u);
  Render(mixer, 1000);
  EXPECT_EQ(mixer.PlayPosition(SoundChannel::Effect), 4400u);
}

TEST(Mixer, MixSaturatesAtTheSixteenBitLimits) {
  struct Case {
    int16_t a, b, expected;
  };
  const Case cases[] = {{30000, 30000, 32767}, {-30000, -30000, -32768}, {20000, -5000, 15000}};
  for (const Case& c : cases) {
    Mixer mixer;
    mixer.Start(SoundChannel::Voice, kDevice, ToBytes(std::vector<int16_t>(8, c.a)), false, 0);
    mixer.Start(SoundChannel::Effect, kDevice, ToBytes(std::vector<int16_t>(8, c.b)), false, 0);
    auto out = Render(mixer, 4);
    for (int16_t v : out) EXPECT_EQ(v, c.expected) << c.a << " + " << c.b;
  }
}

// The gain is 10^(volume / 2000). For example -600 gives about 0.501, so 20000 becomes 10024, and
// -2000 gives 0.1, so 2000. Positive volumes do not amplify. VolumeToGain uses 65536 for unity.
TEST(Mixer, VolumesAreHundredthsOfADecibel) {
  struct Case {
    int32_t volume;
    int16_t expected;  // of a full-scale 20000 sample
  };
  const Case cases[] = {{0, 20000},  {-600, 10024}, {-2000, 2000}, {-9999, 0},
                        {-10000, 0}, {-20000, 0},   {500, 20000}};
  for (const Case& c : cases) {
    Mixer mixer;
    mixer.Start(SoundChannel::Music, kDevice, ToBytes(std::vector<int16_t>(8, 20000)), true,
                c.volume);
    auto out = Render(mixer, 4);
    EXPECT_NEAR(out[0], c.expected, 1) << c.volume;
  }
  EXPECT_EQ(VolumeToGain(0), 65536);
  EXPECT_EQ(VolumeToGain(-10000), 0);
}

// The channel at -100 and the master at -2000 multiply, to 20000 × 10^-0.05 × 0.1. Setting the
// master leaves the channel's own volume reading -100.
TEST(Mixer, MasterVolumeScalesTheMixOnly) {
  Mixer mixer;
  mixer.Start(SoundChannel::Voice, kDevice, ToBytes(std::vector<int16_t>(64, 20000)), true, -100);
  mixer.SetMasterVolume(-2000);
  EXPECT_EQ(mixer.MasterVolume(), -2000);
  EXPECT_EQ(mixer.Volume(SoundChannel::Voice), -100);
  auto out = Render(mixer, 4);
  EXPECT_NEAR(out[0], 20000 * std::pow(10.0, -0.05) * 0.1, 2);
}

// A 100-frame loop rendered over 250 frames repeats sample for sample and is still playing at the
// end.
TEST(Mixer, LoopingRestartsAndOneShotsStop) {
  Mixer mixer;
  auto sound = Noise(2 * 100, 2);
  mixer.Start(SoundChannel::LoopEffect, kDevice, ToBytes(sound), true, 0);
  auto out = Render(mixer, 250);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], sound[i % sound.size()]) << i;
  EXPECT_TRUE(mixer.IsPlaying(SoundChannel::LoopEffect));
}

// Starting a new sound on a busy channel drops the old one and plays from the new one's frame 0.
// Sounds on different channels add: 1000 + 7.
TEST(Mixer, ReplacementKeepsOneSoundPerChannel) {
  Mixer mixer;
  mixer.Start(SoundChannel::Voice, kDevice, ToBytes(std::vector<int16_t>(400, 100)), false, 0);
  Render(mixer, 10);
  mixer.Start(SoundChannel::Voice, kDevice, ToBytes(std::vector<int16_t>(400, 7)), false, 0);
  EXPECT_EQ(Render(mixer, 1)[0], 7);  // the first voice is gone, the second starts at 0
  mixer.Start(SoundChannel::Effect, kDevice, ToBytes(std::vector<int16_t>(400, 1000)), false, 0);
  EXPECT_EQ(Render(mixer, 1)[0], 1007);  // the effect adds to the voice
  mixer.Release(SoundChannel::Effect);
  EXPECT_EQ(Render(mixer, 1)[0], 7);
  EXPECT_FALSE(mixer.Holds(SoundChannel::Effect));
}

// A 24-bit format is refused and also clears the sound the channel held before. Three bytes is
// less than one 4-byte frame, so that start is refused too.
TEST(Mixer, RefusedFormatsLeaveTheChannelEmpty) {
  Mixer mixer;
  mixer.Start(SoundChannel::Voice, kDevice, Bytes(400), false, 0);
  WaveFormat bad = kDevice;
  bad.BitsPerSample = 24;
  bad.BlockAlign = 6;
  EXPECT_FALSE(mixer.Start(SoundChannel::Voice, bad, Bytes(600), false, 0));
  EXPECT_FALSE(mixer.Holds(SoundChannel::Voice));
  EXPECT_FALSE(mixer.Start(SoundChannel::Voice, kDevice, Bytes(3), false, 0));  // under a frame
}

// The output length follows the rate ratio: 4410 frames at 44100 and about 1103 frames at 11025
// both give about 2205. The 40-frame tolerance allows for filter tails. The 8-bit level 128 + 64
// widens to 64 × 256 = 16384, the same as the 16-bit level.
TEST(Mixer, ConvertsOtherFormats) {
  struct Case {
    const char* what;
    WaveFormat format;
    size_t sourceFrames;
    size_t expectedFrames;
  };
  WaveFormat mono8 = WaveFormat::Pcm16(1, 22050);
  mono8.BitsPerSample = 8;
  mono8.BlockAlign = 1;
  mono8.AvgBytesPerSec = 22050;
  const Case cases[] = {
      {"mono 22050", WaveFormat::Pcm16(1, 22050), 2205, 2205},
      {"stereo 44100", WaveFormat::Pcm16(2, 44100), 4410, 2205},
      {"mono 11025", WaveFormat::Pcm16(1, 11025), 1103, 2205},
      {"8-bit mono", mono8, 2205, 2205},
  };
  for (const Case& c : cases) {
    // A steady level: after conversion both output channels carry about the same level.
    Bytes pcm(c.sourceFrames * c.format.BlockAlign);
    for (size_t i = 0; i < pcm.size(); i += c.format.BitsPerSample / 8) {
      if (c.format.BitsPerSample == 8) {
        pcm[i] = 128 + 64;
      } else {
        WriteU16(&pcm[i], 16384);
      }
    }
    Mixer mixer;
    ASSERT_TRUE(mixer.Start(SoundChannel::Effect, c.format, pcm, false, 0)) << c.what;
    auto out = Render(mixer, 4000);
    size_t lastNonZero = 0;
    for (size_t i = 0; i < out.size(); ++i) {
      // lastNonZero is a frame count: the frame index of the last non-silent sample plus one.
      if (out[i] != 0) lastNonZero = i / 2 + 1;
    }
    EXPECT_NEAR(double(lastNonZero), double(c.expectedFrames), 40) << c.what;
    EXPECT_NEAR(out[2 * 1000], 16384, 400) << c.what;
    EXPECT_EQ(out[2 * 1000], out[2 * 1000 + 1]) << c.what;
  }
}

// One second of 44100 stereo is 176400 bytes, which lasts 22050 output frames, so 22550 frames
// wrap into the second pass. At 500 output frames in, the source has reached about 1000 frames, or
// 4000 bytes.
TEST(Mixer, StreamingBufferInAnotherFormatLoopsAndTakesWrites) {
  Mixer mixer;
  WaveFormat format = WaveFormat::Pcm16(2, 44100);
  Bytes pcm(44100 * 4);  // one second of silence
  ASSERT_TRUE(mixer.Start(SoundChannel::Music, format, pcm, true, 0, true));
  Render(mixer, 22050 + 500);  // past the end: it loops
  EXPECT_TRUE(mixer.IsPlaying(SoundChannel::Music));
  uint32_t position = mixer.PlayPosition(SoundChannel::Music);
  // The position runs ahead of what was heard by what the resampler holds, never behind.
  EXPECT_GE(position, 500u * 2 * 4);
  EXPECT_LE(position, 5000u * 4);
  // Fill the part ahead with a level: it is heard once the stream reaches it.
  Bytes level(44100 * 4 / 2);
  for (size_t i = 0; i < level.size(); i += 2) WriteU16(&level[i], 10000);
  // This writes the second half-second of the buffer, bytes 88200 to 176399. The same write at
  // 132300 would run past 176400 bytes and is refused.
  ASSERT_TRUE(mixer.Write(SoundChannel::Music, 44100 * 2, level.data(), level.size()));
  EXPECT_FALSE(mixer.Write(SoundChannel::Music, 44100 * 3, level.data(), level.size()));
  // The next 22050 frames start about 500 frames into the buffer. Output frame 2000 is still in
  // the silent half, and frame 16000 lands at about 16500, past 11025, inside the written level.
  auto out = Render(mixer, 22050);
  EXPECT_NEAR(out[2 * 2000], 0, 50);
  EXPECT_NEAR(out[2 * 16000], 10000, 300);
}

// A device that plays to nobody skips instead of rendering: afterwards every kind of buffer is
// where rendering would have left it (which sounds still play, and where), down to the frame.
TEST(Mixer, SkippingLeavesEveryBufferWhereRenderingWould) {
  struct Case {
    const char* what;
    WaveFormat format;
    size_t frames;
    bool looping, streaming;
  };
  const Case cases[] = {
      {"native one-shot", kDevice, 3000, false, false},
      {"native looping", kDevice, 3000, true, false},
      {"mono one-shot", WaveFormat::Pcm16(1, 22050), 3001, false, false},
      {"mono stream", WaveFormat::Pcm16(1, 22050), 3003, true, true},
      {"mono stream once", WaveFormat::Pcm16(1, 22050), 3003, false, true},
      {"resampled one-shot", WaveFormat::Pcm16(2, 44100), 6000, false, false},
      {"resampled looping", WaveFormat::Pcm16(1, 11025), 1500, true, false},
  };
  for (const Case& c : cases) {
    for (int step : {1, 700, 2999, 3000, 3001, 7777, 100000}) {
      Bytes pcm(c.frames * c.format.BlockAlign, 1);
      Mixer rendered, skipped;
      ASSERT_TRUE(rendered.Start(SoundChannel::Effect, c.format, pcm, c.looping, 0, c.streaming));
      ASSERT_TRUE(skipped.Start(SoundChannel::Effect, c.format, pcm, c.looping, 0, c.streaming));
      for (int i = 0; i < 3; ++i) {
        Render(rendered, step);
        skipped.Skip(uint64_t(step));
        EXPECT_EQ(skipped.IsPlaying(SoundChannel::Effect), rendered.IsPlaying(SoundChannel::Effect))
            << c.what << ", " << i + 1 << " x " << step;
        EXPECT_EQ(skipped.PlayPosition(SoundChannel::Effect),
                  rendered.PlayPosition(SoundChannel::Effect))
            << c.what << ", " << i + 1 << " x " << step;
      }
    }
  }
  // A stream at another rate goes on at the matching source frame, its filter started afresh.
  Mixer mixer;
  ASSERT_TRUE(mixer.Start(SoundChannel::Music, WaveFormat::Pcm16(2, 44100), Bytes(44100 * 4),
                          true, 0, true));
  // 33075 output frames are 66150 source frames at 44100. That wraps to frame 22050 of the
  // one-second loop, or byte 88200.
  mixer.Skip(22050 * 3 / 2);
  EXPECT_EQ(mixer.PlayPosition(SoundChannel::Music), 22050u * 4);
  EXPECT_TRUE(mixer.IsPlaying(SoundChannel::Music));
  // Days of it cost nothing and wrap like the sound card's play cursor.
  mixer.Skip(uint64_t(22050) * 2147483);
  EXPECT_EQ(mixer.PlayPosition(SoundChannel::Music),
            uint32_t((22050 * 3 + uint64_t(44100) * 2147483) % 44100 * 4));
}

// Starts, replaces, releases and rewrites sounds on every channel from this thread while
// another thread renders as an audio callback would. Run under ThreadSanitizer in CI.
TEST(Mixer, StressHandoverWhileTheCallbackRuns) {
  Mixer mixer;
  std::atomic<bool> stop{false};
  std::atomic<long> rendered{0};
  std::thread callback([&] {
    std::vector<int16_t> out(512 * 2);
    while (!stop.load()) {
      mixer.Render(out.data(), 512);
      rendered += 512;
    }
  });
  std::mt19937 rng(7);
  const WaveFormat formats[] = {kDevice, WaveFormat::Pcm16(1, 22050), WaveFormat::Pcm16(2, 44100)};
  auto sound = ToBytes(Noise(2 * 2000, 3, 1000));
  for (int i = 0; i < 3000; ++i) {
    auto channel = SoundChannel(rng() % kSoundChannelCount);
    switch (rng() % 6) {
      case 0:
      case 1: {
        const WaveFormat& f = formats[rng() % 3];
        bool streaming = channel == SoundChannel::Music;
        mixer.Start(channel, f, ByteView(sound).first(size_t(400 + rng() % 3000)), rng() % 2,
                    -int32_t(rng() % 3000), streaming);
        break;
      }
      case 2:
        mixer.Release(channel);
        break;
      case 3:
        mixer.SetVolume(channel, -int32_t(rng() % 3000));
        break;
      case 4:
        mixer.Write(channel, 0, sound.data(), 400);
        break;
      default:
        mixer.IsPlaying(channel);
        mixer.PlayPosition(channel);
        mixer.SetMasterVolume(-int32_t(rng() % 1000));
        break;
    }
  }
  stop = true;
  callback.join();
  EXPECT_GT(rendered.load(), 0);
  mixer.ReleaseAll();
  auto out = Render(mixer, 64);
  for (int16_t v : out) EXPECT_EQ(v, 0);
}

// The left sample is a running counter and the right sample its negation, so the first captured
// frame shows how many frames came before it. frames_ counts rendered and skipped frames together,
// while rendered_ counts only rendered ones.
class CountingSource : public AudioSource {
 public:
  void Render(int16_t* out, int frames) override {
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = int16_t(next_);
      out[2 * i + 1] = int16_t(-next_);
      ++next_;
    }
    frames_ += frames;
    rendered_ += frames;
  }
  void Skip(uint64_t frames) override {
    next_ += int(frames);
    frames_ += long(frames);
  }
  long frames_ = 0;     // rendered or skipped
  long rendered_ = 0;
  int next_ = 0;
};

// Advance takes milliseconds, and 22.05 frames per millisecond keep their fraction between calls.
// 1000 × 1 ms gives 22050, 20 × 55 ms gives 24255, 7 × 3 ms gives 463, and 3 × 1000 ms gives
// 66150. Without a capture every frame is skipped.
TEST(NullAudioDevice, VirtualClockRendersExactFrameCounts) {
  struct Case {
    uint32_t step;
    int calls;
    long expected;
  };
  const Case cases[] = {{1, 1000, 22050}, {55, 20, 24255}, {3, 7, 463}, {1000, 3, 66150}};
  for (const Case& c : cases) {
    NullAudioDevice device;
    CountingSource source;
    ASSERT_TRUE(device.Open({22050, 2}, &source));
    for (int i = 0; i < c.calls; ++i) device.Advance(c.step);
    EXPECT_EQ(source.frames_, c.expected) << c.step << " x " << c.calls;
    EXPECT_EQ(source.rendered_, 0) << "nothing is mixed while nobody listens";
  }
}

// The first 10 ms skip 220 frames, so the first captured frame is (220, -220). The next 100 ms
// render 2205 frames, which makes 2205 × 4 data bytes.
TEST(NullAudioDevice, CapturesWhatItRendersAsAWaveFile) {
  test::TempDir dir;
  NullAudioDevice device;
  CountingSource source;
  ASSERT_TRUE(device.Open({22050, 2}, &source));
  device.Advance(10);  // before the capture: skipped, not written
  ASSERT_TRUE(device.SetCaptureFile(dir / "out.wav"));
  device.Advance(100);
  EXPECT_EQ(source.rendered_, 2205);
  Bytes file = test::ReadBytes(dir / "out.wav");
  auto wave = ParseRiffWave(file, nullptr);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->Format.SamplesPerSec, 22050u);
  EXPECT_EQ(wave->Format.Channels, 2);
  EXPECT_EQ(wave->DataSize, 2205u * 4);
  EXPECT_EQ(ReadS16(&file[wave->DataOffset]), 220);
  EXPECT_EQ(ReadS16(&file[wave->DataOffset + 2]), -220);
}

}  // namespace
}  // namespace hotaru
