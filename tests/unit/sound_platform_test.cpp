// The sound service on the headless platform: the platform's clock drives the dip of the old
// music, its null device plays what the mixer makes, and the trace reports every sound.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "audio/wave_file.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "support/engine_fixture.h"
#include "support/test_support.h"
#include "tools/dev_trace.h"

namespace hotaru {
namespace {

Bytes Track(int seconds) {
  std::vector<int16_t> s(size_t(22050 * seconds) * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(6000 * std::sin(double(i / 2) * 0.06));
  return EncodeWady(s.data(), s.size() / 2, 2, 22050, 22050);
}

class SoundOnPlatformTest : public test::EngineTest {
 protected:
  SoundOnPlatformTest() : trace_(dir_ / "trace.jsonl"), sound_(platform().Audio()) {
    state().Services.Trace = &trace_;
    state().Services.Sound = &sound_;
  }
  ~SoundOnPlatformTest() override { ShutdownSound(state()); }

  void Pack(Archive archive, std::vector<ArchiveSourceEntry> entries) {
    std::string path = dir_ / ArchiveFileName(archive);
    test::WriteBytes(path, BuildArchive(entries, ArchiveLayout::General).bytes);
    state().Archives[archive] = ReadArchiveIndex(path, false);
  }

  std::vector<nlohmann::json> SoundEvents() {
    std::vector<nlohmann::json> events;
    std::istringstream lines(test::ReadFile(dir_ / "trace.jsonl"));
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["ev"] == "sound") events.push_back(j);
    }
    return events;
  }

  test::TempDir dir_;
  DevTrace trace_;
  SoundSystem sound_;
};

TEST_F(SoundOnPlatformTest, MusicAndEffectsThroughTheHeadlessDevice) {
  Pack(Archive::Bgm, {{"M01", Track(5)}, {"M02", Track(5)}});
  Pack(Archive::Se2, {{"RAIN", Track(1)}});
  ASSERT_TRUE(InitSound(state()));
  ASSERT_TRUE(platform().NullAudio().SetCaptureFile(dir_ / "heard.wav"));
  state().Sound.MusicVolume = 0;

  SetMusic(state(), 1);
  for (int tick = 0; tick < 40; ++tick) {  // about two seconds of timer ticks
    platform().Sleep(55);
    PumpMusic(state());
  }
  uint32_t before = platform().Ticks();
  SetMusic(state(), 2);  // the old track is lowered first, on the platform's clock
  uint32_t dip = platform().Ticks() - before;
  EXPECT_GE(dip, 190u);
  EXPECT_LE(dip, 200u);
  PlayNamedSound(state(), "Rain");
  platform().Sleep(500);
  StopLoopEffect(state());
  SetMusic(state(), 0);
  platform().Sleep(100);

  struct Expected {
    const char* channel;
    const char* name;
    const char* action;
  };
  const Expected expected[] = {{"music", "M01", "start"},
                               {"music", "M02", "start"},
                               {"loop", "Rain", "start"},
                               {"loop", "Rain", "stop"},
                               {"music", "M02", "stop"}};
  auto events = SoundEvents();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i]["channel"], expected[i].channel) << i;
    EXPECT_EQ(events[i]["name"], expected[i].name) << i;
    EXPECT_EQ(events[i]["action"], expected[i].action) << i;
  }

  Bytes heard = test::ReadBytes(dir_ / "heard.wav");
  auto wave = ParseRiffWave(heard, nullptr);
  ASSERT_TRUE(wave);
  size_t frames = wave->DataSize / 4;
  EXPECT_NEAR(double(frames), (40 * 55 + dip + 600) * 22.05, 30);
  // Music is heard during the first second; the last 100 ms after music 0 are silent.
  int loud = 0;
  for (size_t f = 0; f < 22050; ++f) loud = std::max(loud, std::abs(ReadS16(&heard[44 + 4 * f])));
  EXPECT_GT(loud, 4000);
  for (size_t f = frames - 2000; f < frames; ++f) {
    ASSERT_EQ(ReadS16(&heard[44 + 4 * f]), 0) << f;
  }
}

// A wait of 24.8 days with nobody recording: the device moves the mixer on instead of mixing
// days of silence, and afterwards the sounds are where the sound card would have left them.
TEST_F(SoundOnPlatformTest, ALongSleepWithoutRecordingMixesNothing) {
  Pack(Archive::Wav1, {{"V1", EncodeWady(std::vector<int16_t>(22050, 100).data(), 22050, 1,
                                         22050, 22050)}});
  Pack(Archive::Se2, {{"RAIN", Track(1)}});
  ASSERT_TRUE(InitSound(state()));
  PlayNamedSound(state(), "V1");
  PlayNamedSound(state(), "RAIN");
  platform().Sleep(400);
  EXPECT_TRUE(IsVoicePlaying(state()));
  platform().Sleep(2147483647u);
  EXPECT_EQ(platform().Ticks(), 2147484047u);
  EXPECT_FALSE(IsVoicePlaying(state()));  // the one-second voice ended long ago
  ASSERT_TRUE(sound_.Mix().IsPlaying(SoundChannel::LoopEffect));
  // The loop is one second long: its play cursor stands where the time since it started puts it.
  const uint64_t frames = uint64_t(2147484047u) * 22050 / 1000;
  EXPECT_EQ(sound_.Mix().PlayPosition(SoundChannel::LoopEffect), uint32_t(frames % 22050 * 4));
}

}  // namespace
}  // namespace hotaru
