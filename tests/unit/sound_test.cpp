/*
 * Tests the sound service without real time or hardware. The fixture gives a SoundSystem a
 * NullAudioDevice and a clock whose Sleep only advances now_, so the pause taken when one track
 * replaces another shows up as a rise in now_. Each test writes archive files into a temporary
 * directory with SetArchive and then drives the game-level calls (PlayNamedSound, SetMusic,
 * PumpMusic and others). It then pulls frames straight from the mixer with Render or PlayWithTimer
 * and compares them with levels or decoded reference data. Helpers build WADY entries at a
 * constant level, RIFF waves in several codings, and looping tunes.
 */
#include "audio/sound.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/sound_system.h"
#include "audio/wave_file.h"
#include "platform/headless/null_audio.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "shell/game_state.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

using Entries = std::vector<std::pair<std::string, Bytes>>;

Bytes Pcm(const std::vector<int16_t>& samples) {
  // Each sample takes two bytes written through WriteU16, so negative levels are stored as their
  // uint16 bit pattern.
  Bytes b(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16(&b[2 * i], uint16_t(samples[i]));
  return b;
}

// A WADY one-shot whose samples all decode to level: the first frame steps there, the rest
// add 0. The level must be one of the table's steps.
Bytes LevelEntry(int channels, size_t frames, int16_t level) {
  const auto& table = DeltaTable();
  // The table index of the level is the coded byte for the first frame; a level missing from the
  // table gives the table's size.
  int byte = int(std::find(table.begin(), table.end(), level) - table.begin());
  EXPECT_LT(byte, 256) << level << " is not a step";
  WadyHeader h;
  h.Channels = uint16_t(channels);
  h.Rate = 22050;
  // One coded byte per sample, so frames × channels bytes follow the header, against two bytes per
  // sample of decoded PCM below.
  h.CodedLength = uint32_t(frames * channels);
  h.Frames = uint32_t(frames);
  h.PcmBytes = uint32_t(frames * channels * 2);
  h.Format = WaveFormat::Pcm16(channels, 22050);
  // The buffer starts zeroed, so after the first frame every coded byte is 0.
  Bytes e(kWadyHeaderSize + frames * channels, 0);
  h.Write(e.data());
  // Only the first frame's bytes are set, one per channel.
  for (int c = 0; c < channels; ++c) e[kWadyHeaderSize + c] = uint8_t(byte);
  return e;
}

Bytes LevelWave(size_t frames, int16_t level) {
  // A stereo 22,050 Hz PCM wave holding frames × 2 samples, all at level.
  return BuildPcmWave(WaveFormat::Pcm16(2, 22050), Pcm(std::vector<int16_t>(frames * 2, level)));
}

// A tune with some movement, so that a wrong sample at a seam shows.
std::vector<int16_t> Tune(size_t frames, int channels, int rate) {
  std::vector<int16_t> s(frames * size_t(channels));
  for (size_t f = 0; f < frames; ++f) {
    double t = double(f) / rate;
    for (int c = 0; c < channels; ++c) {
      // Channel 0 gets 220 Hz and channel 1 gets 330 Hz, each plus a 3.7 Hz swell; the peak of
      // 9000 + 3000 stays inside int16.
      s[f * channels + c] = int16_t(9000 * std::sin(2 * M_PI * (220 + 110 * c) * t) +
                                    3000 * std::sin(2 * M_PI * 3.7 * t));
    }
  }
  return s;
}

class SoundTest : public ::testing::Test {
 protected:
  SoundTest() {
    SoundClock clock;
    // Time moves only when the sound code sleeps, so a wait costs no real time and its length can
    // be read from now_.
    clock.Ticks = [this] { return now_; };
    clock.Sleep = [this](uint32_t ms) { now_ += ms; };
    clock.ProcessMessages = [] {};
    sound_ = std::make_unique<SoundSystem>(device_, clock);
    state_->Services.Sound = sound_.get();
    // Needed by PlayTextSound, which stays silent without a device.
    state_->SoundDevicePresent = true;
  }
  // Runs before sound_, device_ and state_ are destroyed in reverse declaration order.
  ~SoundTest() override { ShutdownSound(*state_); }

  void Init() {
    ASSERT_TRUE(InitSound(*state_));
    // Volume 0 is full level, so a rendered sample equals the stored level. A failing assert here
    // leaves only Init, not the calling test.
    state_->Sound.VoiceVolume = state_->Sound.EffectVolume = state_->Sound.MusicVolume = 0;
  }

  // Builds an archive file of the entries and reads its index as the start-up does.
  void SetArchive(Archive archive, const Entries& entries) {
    std::vector<ArchiveSourceEntry> sources;
    for (const auto& [name, bytes] : entries) sources.push_back({name, bytes});
    BuiltArchive built = BuildArchive(sources, ArchiveLayout::General);
    ASSERT_TRUE(built.ok()) << built.error;
    std::string path = dir_ / ArchiveFileName(archive);
    test::WriteBytes(path, built.bytes);
    // Replaces any earlier index for this archive, so a test can call SetArchive again with new
    // entries.
    state_->Archives[archive] = ReadArchiveIndex(path, false);
    // Checks that the built file's index lists every entry.
    ASSERT_EQ(state_->Archives[archive].Count, int32_t(entries.size()));
  }

  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    // Pulls frames straight from the mixer, with the clock untouched; the output is stereo
    // interleaved, two samples a frame.
    sound_->Mix().Render(out.data(), frames);
    return out;
  }

  // Plays ms milliseconds with the timer's refill every 55 ms; returns what was heard.
  std::vector<int16_t> PlayWithTimer(uint32_t ms) {
    std::vector<int16_t> heard;
    for (uint32_t t = 0; t < ms; t += 55) {
      // The due count is taken from the running millisecond total, so rounding never drifts. For
      // example, 0–55 ms gives 1212 frames and 55–110 ms gives 2425 − 1212 = 1213.
      int64_t due = int64_t(clockMs_ + 55) * 22050 / 1000 - int64_t(clockMs_) * 22050 / 1000;
      clockMs_ += 55;
      auto block = Render(int(due));
      heard.insert(heard.end(), block.begin(), block.end());
      // The mixer is drained before the refill, as a timer tick would play the buffer and then top
      // it up.
      PumpMusic(*state_);
    }
    return heard;
  }

  // Holds reports a sound loaded on the channel. Playing goes false once a one-shot has run out,
  // as the search-order test shows.
  bool Holds(SoundChannel c) { return sound_->Mix().Holds(c); }
  bool Playing(SoundChannel c) { return sound_->Mix().IsPlaying(c); }
  // This advances the mixer by one frame and returns its left sample.
  int16_t FirstSample() { return Render(1)[0]; }

  test::TempDir dir_;
  std::unique_ptr<GameState> state_ = std::make_unique<GameState>();
  NullAudioDevice device_;
  std::unique_ptr<SoundSystem> sound_;
  uint32_t now_ = 0;
  uint64_t clockMs_ = 0;
};

TEST_F(SoundTest, InitOpensThePrimaryFormat) {
  state_->Settings.Vol1 = -100;
  state_->Settings.Vol2 = -200;
  state_->Settings.Vol3 = -300;
  ASSERT_TRUE(InitSound(*state_));
  // The three settings volumes are copied to the voice, effect and music volumes in that order.
  EXPECT_EQ(state_->Sound.VoiceVolume, -100);
  EXPECT_EQ(state_->Sound.EffectVolume, -200);
  EXPECT_EQ(state_->Sound.MusicVolume, -300);
  EXPECT_TRUE(state_->Sound.SoundAvailable);
  EXPECT_TRUE(device_.IsOpen());
  EXPECT_EQ(device_.Format().rate, 22050);
  EXPECT_EQ(device_.Format().channels, 2);
  EXPECT_EQ(state_->Sound.MasterVolume, 0);
}

TEST_F(SoundTest, WithoutSoundEverythingIsANoOp) {
  state_->Services.Sound = nullptr;
  EXPECT_FALSE(InitSound(*state_));
  SetArchive(Archive::Wav1, {{"V1", LevelEntry(1, 100, 500)}});
  // A name found in an archive returns 0 and a missing one returns 1, even with no sound service.
  EXPECT_EQ(PlayNamedSound(*state_, "v1"), 0);
  EXPECT_EQ(PlayNamedSound(*state_, "nothing"), 1);
  EXPECT_FALSE(IsVoicePlaying(*state_));  // a wait for the voice passes at once
  StopVoice(*state_);
  StopLoopEffect(*state_);
  SetMusic(*state_, 3);
  PumpMusic(*state_);
  // The music number is still recorded, so it can be resumed once sound is available.
  EXPECT_EQ(state_->Vars.S(CurrentMusicTrack), 3);
}

class NoDevice : public AudioDevice {
 public:
  // Open always fails, to test start-up without a working output.
  bool Open(const AudioFormat&, AudioSource*) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  AudioFormat Format() const override { return {}; }
  void Lock() override {}
  void Unlock() override {}
};

TEST_F(SoundTest, ADeviceThatFailsToOpenLeavesTheGameSilent) {
  NoDevice none;
  SoundSystem silent(none, sound_->Clock());
  state_->Services.Sound = &silent;
  EXPECT_FALSE(InitSound(*state_));
  EXPECT_FALSE(state_->Sound.SoundAvailable);
  SetArchive(Archive::Wav1, {{"V1", LevelEntry(1, 100, 2)}});
  EXPECT_EQ(PlayNamedSound(*state_, "V1"), 0);
  EXPECT_FALSE(IsVoicePlaying(*state_));
  EXPECT_FALSE(silent.Mix().Holds(SoundChannel::Voice));
  // The fixture's destructor shuts down whatever service is set, and silent goes out of scope at
  // the end of this test.
  state_->Services.Sound = sound_.get();
}

TEST_F(SoundTest, SearchOrderDecidesChannelAndLooping) {
  Init();
  SetArchive(Archive::Wav5, {{"BOTH", LevelWave(3000, 1111)}});
  SetArchive(Archive::Wav1, {{"BOTH", LevelEntry(2, 3000, 2)}, {"VOICE", LevelEntry(2, 3000, 4)}});
  SetArchive(Archive::Wav3, {{"VOICE", LevelEntry(2, 3000, 6)}, {"LATE", LevelEntry(2, 3000, 8)}});
  SetArchive(Archive::Se0, {{"ONCE", LevelEntry(1, 3000, 10)}});
  SetArchive(Archive::Se1, {{"SE12", LevelEntry(1, 3000, 12)}});
  SetArchive(Archive::Se2, {{"SE12", LevelEntry(1, 3000, 15)}, {"RAIN", LevelEntry(1, 3000, 18)}});
  struct Case {
    const char* name;
    SoundChannel channel;
    int16_t level;
    bool loops;
    const char* loopName;
  };
  const Case cases[] = {
      {"both", SoundChannel::Voice, 1111, false, ""},  // the wave file wins
      {"Voice", SoundChannel::Voice, 4, false, ""},    // mg_wav1 before mg_wav3
      {"late", SoundChannel::Voice, 8, false, ""},
      {"once", SoundChannel::Effect, 10, false, ""},  // seloop of a one-shot name plays once
      {"se12", SoundChannel::Effect, 12, false, ""},  // mg_se1 before mg_se2
      {"Rain", SoundChannel::LoopEffect, 18, true, "Rain"},
  };
  for (const Case& c : cases) {
    // Each case starts with empty channels and no loop name, so the held channel and the name come
    // only from this case.
    sound_->Mix().ReleaseAll();
    state_->Sound.LoopEffectName.clear();
    ASSERT_EQ(PlayNamedSound(*state_, c.name), 0) << c.name;
    for (int ch = 0; ch < kSoundChannelCount; ++ch) {
      // Exactly one channel holds the sound.
      EXPECT_EQ(Holds(SoundChannel(ch)), SoundChannel(ch) == c.channel) << c.name << " " << ch;
    }
    EXPECT_EQ(FirstSample(), c.level) << c.name;
    // This renders past the 3000-frame length: one-shots end, and only the loop is still playing.
    Render(3100);
    EXPECT_EQ(Playing(c.channel), c.loops) << c.name;
    EXPECT_EQ(state_->Sound.LoopEffectName, c.loopName) << c.name;
  }
  EXPECT_EQ(PlayNamedSound(*state_, "missing"), 1);
}

TEST_F(SoundTest, ReplacementAndIndependentChannels) {
  Init();
  SetArchive(Archive::Wav1, {{"A", LevelEntry(2, 5000, 102)}, {"B", LevelEntry(2, 5000, 200)}});
  SetArchive(Archive::Se0, {{"E", LevelEntry(2, 5000, 990)}});
  PlayNamedSound(*state_, "A");
  Render(100);
  PlayNamedSound(*state_, "E");
  EXPECT_TRUE(IsVoicePlaying(*state_));
  // Channels are summed: the voice's 102 plus the effect's 990 gives 1092.
  EXPECT_EQ(FirstSample(), 1092);
  PlayNamedSound(*state_, "B");  // cuts A off, leaves the effect
  // B replaces A on the voice channel, giving 200 + 990.
  EXPECT_EQ(FirstSample(), 1190);
  StopVoice(*state_);
  EXPECT_FALSE(IsVoicePlaying(*state_));
  EXPECT_EQ(FirstSample(), 990);
}

TEST_F(SoundTest, BadEntriesAreIgnoredAndThePreviousSoundGoesOn) {
  Init();
  Bytes noMagic = LevelEntry(2, 100, 8);
  // This corrupts the magic at the start of the entry.
  noMagic[1] = 'X';
  Bytes pastEntry = LevelEntry(2, 100, 8);
  // Writes 101 into the header word at offset 16 of a 100-frame entry.
  WriteU32(&pastEntry[16], 101);
  Bytes fmt(13);
  Bytes shortFormat = {'R', 'I', 'F', 'F', 33,  0,   0,  0, 'W', 'A',
                       'V', 'E', 'f', 'm', 't', ' ', 13, 0, 0,   0};
  shortFormat.insert(shortFormat.end(), fmt.begin(), fmt.end());
  Bytes noData = LevelWave(10, 5);
  // The chunk id at offset 36 is overwritten, so no data chunk is found.
  std::memcpy(&noData[36], "junk", 4);
  Bytes mp3 = LevelWave(10, 5);
  // The format tag at offset 20 is replaced with one the player refuses.
  WriteU16(&mp3[20], 0x55);
  SetArchive(Archive::Wav5, {{"SHORTFMT", shortFormat}, {"NODATA", noData}, {"MP3", mp3}});
  SetArchive(Archive::Wav1,
             {{"GOOD", LevelEntry(2, 5000, 300)}, {"NOMAGIC", noMagic}, {"PASTENTRY", pastEntry}});
  PlayNamedSound(*state_, "GOOD");
  for (const char* bad : {"NOMAGIC", "PASTENTRY", "SHORTFMT", "NODATA", "MP3"}) {
    // Each bad entry is still found, so the return is 0, yet it does not replace the voice already
    // playing.
    EXPECT_EQ(PlayNamedSound(*state_, bad), 0) << bad;
    // GOOD is still heard at 300, so the voice channel kept it.
    EXPECT_EQ(FirstSample(), 300) << bad;
  }
}

// A mono wave file of another coding at 22,050 frames a second: format record, then data.
Bytes CodedWave(uint16_t tag, uint16_t bits, const Bytes& data) {
  // The RIFF size field starts at zero and is filled in at the end, once the length is known.
  Bytes f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0};
  // This is mono, so a block is one sample of bits / 8 bytes, and the byte rate is 22,050 blocks.
  uint16_t align = uint16_t(bits / 8);
  WaveFormat format{tag, 1, 22050, 22050u * align, align, bits};
  Bytes record(16);
  format.Write(record.data());
  f.insert(f.end(), record.begin(), record.end());
  f.insert(f.end(), {'d', 'a', 't', 'a'});
  AppendU32(f, uint32_t(data.size()));
  f.insert(f.end(), data.begin(), data.end());
  WriteU32(&f[4], uint32_t(f.size() - 8));
  return f;
}

TEST_F(SoundTest, WaveFilesOfOtherCodingsAreConverted) {
  Init();
  Bytes floats;
  for (int i = 0; i < 2000; ++i) {
    float v = 0.25f;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    AppendU32(floats, bits);
  }
  struct Case {
    const char* name;
    Bytes file;
    int level;  // of both output channels, within 2
  };
  const Case cases[] = {
      {"FLOAT", CodedWave(3, 32, floats), 8192},
      {"MULAW", CodedWave(7, 8, Bytes(2000, 0xFF)), 0},       // mu-law 0xFF is zero
      {"MULAW2", CodedWave(7, 8, Bytes(2000, 0x80)), 32124},  // and 0x80 the loudest
      {"ALAW", CodedWave(6, 8, Bytes(2000, 0xD5)), 8},        // A-law 0xD5: the smallest step
  };
  std::vector<std::pair<std::string, Bytes>> entries;
  for (const Case& c : cases) entries.push_back({c.name, c.file});
  SetArchive(Archive::Wav5, entries);
  for (const Case& c : cases) {
    PlayNamedSound(*state_, c.name);
    EXPECT_TRUE(IsVoicePlaying(*state_)) << c.name;
    auto out = Render(100);
    // out[100] is the left sample of frame 50, well into the constant part.
    EXPECT_NEAR(out[100], c.level, 2) << c.name;
    // The mono source is copied to both output channels.
    EXPECT_EQ(out[100], out[101]) << c.name;
    Render(2000);
    // 100 + 2000 rendered frames cover the 2000-frame data.
    EXPECT_FALSE(IsVoicePlaying(*state_)) << c.name << ": 2000 frames, no more";
  }
}

// A wave file of a compressed coding as another program would write it: a 440 Hz tone at level
// 8000, one second long, written by libsndfile to a file and read back.
Bytes EncodedWave(int format, int channels, int rate, const std::string& path) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // If libsndfile cannot open the file, the result is empty, and the caller's assert reports it.
  if (!file) return {};
  std::vector<short> tone(size_t(rate) * size_t(channels));
  for (size_t i = 0; i < tone.size(); ++i) {
    // i / channels is the frame index, so every channel carries the same tone.
    tone[i] = short(8000 * std::sin(2 * M_PI * 440 * double(i / size_t(channels)) / rate));
  }
  // rate frames make one second at the file's own rate.
  sf_writef_short(file, tone.data(), rate);
  sf_close(file);
  return test::ReadBytes(path);
}

// The codings a voice archive of wave files may hold, and PCM of a width a sound buffer does not
// take, are decoded, resampled where their rate is not the output's, and heard for their length
// at their level on both channels.
TEST_F(SoundTest, CompressedWaveVoicesPlayAtTheirLengthAndLevel) {
  Init();
  struct Case {
    const char* name;
    int format, channels, rate;
    int slack;  // frames the coding may add or drop at the ends
  };
  const Case cases[] = {
      {"MSADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 22050, 600},
      {"IMAADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 22050, 600},
      {"ALAW8K", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1, 8000, 100},
      {"ULAW44K", SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 44100, 100},
      {"PCM24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 11025, 100},
  };
  Entries entries;
  for (const Case& c : cases) {
    Bytes file = EncodedWave(c.format, c.channels, c.rate, dir_ / (std::string(c.name) + ".wav"));
    ASSERT_FALSE(file.empty()) << c.name;
    entries.push_back({c.name, file});
  }
  SetArchive(Archive::Wav5, entries);
  for (const Case& c : cases) {
    PlayNamedSound(*state_, c.name);
    ASSERT_TRUE(IsVoicePlaying(*state_)) << c.name;
    // 30,000 output frames exceed the one second (22,050 frames) of each voice.
    std::vector<int16_t> out = Render(30000);
    int peak = 0;
    size_t heard = 0;
    for (size_t f = 0; f < out.size() / 2; ++f) {
      ASSERT_NEAR(out[2 * f], out[2 * f + 1], 1) << c.name << " frame " << f;
      peak = std::max(peak, std::abs(int(out[2 * f])));
      // heard ends up one past the last non-zero frame, which is the length of the sound as heard.
      if (out[2 * f] != 0) heard = f + 1;
    }
    EXPECT_NEAR(peak, 8000, 800) << c.name;
    EXPECT_NEAR(double(heard), 22050, c.slack) << c.name;
    EXPECT_FALSE(IsVoicePlaying(*state_)) << c.name;
  }
}

TEST_F(SoundTest, TextSoundsNeedDeviceVoicesOnAndNoSkipping) {
  Init();
  SetArchive(Archive::Wav1, {{"V", LevelEntry(1, 1000, 49)}});
  struct Case {
    bool device;
    int wave;
    int skip;
    bool plays;
  };
  const Case cases[] = {{true, 0, 0, true},
                        {false, 0, 0, false},
                        {true, 1, 0, false},
                        {true, 0, 1, false},
                        {true, 0, 2, false}};
  for (const Case& c : cases) {
    sound_->Mix().ReleaseAll();
    state_->SoundDevicePresent = c.device;
    state_->Settings.Wave = c.wave;
    state_->SkipState = c.skip;
    PlayTextSound(*state_, "v");
    // Only a present device with Wave 0 and SkipState 0 lets the text sound play.
    EXPECT_EQ(IsVoicePlaying(*state_), c.plays) << c.device << c.wave << c.skip;
  }
  // The se command still plays while skipping.
  EXPECT_EQ(PlayNamedSound(*state_, "v"), 0);
  EXPECT_TRUE(IsVoicePlaying(*state_));
}

TEST_F(SoundTest, SoundExistsLooksInVoiceAndEffectArchives) {
  SetArchive(Archive::Wav4, {{"W4", LevelEntry(1, 10, 2)}});
  SetArchive(Archive::Wav5, {{"W5", LevelWave(10, 1)}});
  SetArchive(Archive::Se2, {{"S2", LevelEntry(1, 10, 2)}});
  SetArchive(Archive::Bgm, {{"M01", LevelEntry(1, 10, 2)}});
  EXPECT_TRUE(SoundExists(*state_, "w4"));
  EXPECT_TRUE(SoundExists(*state_, "W5"));
  EXPECT_TRUE(SoundExists(*state_, "s2"));
  // Music tracks are not searched.
  EXPECT_FALSE(SoundExists(*state_, "M01"));
  // A prefix of a name is not a match.
  EXPECT_FALSE(SoundExists(*state_, "W"));
}

TEST_F(SoundTest, StopLoopEffectEmptiesTheName) {
  Init();
  SetArchive(Archive::Se2, {{"AMBIENCE", LevelEntry(1, 1000, 49)}});
  PlayNamedSound(*state_, "Ambience");
  // The name is kept as the caller wrote it, not as the archive stores it.
  EXPECT_EQ(state_->Sound.LoopEffectName, "Ambience");
  StopLoopEffect(*state_);
  EXPECT_EQ(state_->Sound.LoopEffectName, "");
  EXPECT_FALSE(Holds(SoundChannel::LoopEffect));
}

TEST_F(SoundTest, MasterVolumeChangesOnlyThePrimaryLevel) {
  Init();
  SetArchive(Archive::Wav1, {{"V", LevelEntry(2, 5000, 20000)}});
  state_->Sound.VoiceVolume = -300;
  PlayNamedSound(*state_, "V");
  state_->Sound.MasterVolume = -2000;
  ApplyVolumes(*state_);
  EXPECT_EQ(sound_->Mix().MasterVolume(), -2000);
  EXPECT_EQ(sound_->Mix().Volume(SoundChannel::Voice), -300);
  // Volumes are in hundredths of a decibel: −300 scales by 10^(−0.15) ≈ 0.708 and the master −2000
  // by 0.1, so about 1416.
  EXPECT_NEAR(FirstSample(), 20000 * std::pow(10.0, -0.15) / 10, 2);
}

// --- Music ---------------------------------------------------------------------------------

struct Track {
  // The reference is decoded from the coded entry rather than taken from the tune, so it carries
  // the coding's own error.
  std::vector<int16_t> decoded;  // the whole entry decoded from its start
  Bytes entry;
  size_t loopFrame = 0;
};

Track MakeTrack(int channels, int rate, size_t frames, size_t loopFrame) {
  Track t;
  auto tune = Tune(frames, channels, rate);
  t.entry = EncodeWady(tune.data(), frames, channels, rate, uint32_t(loopFrame));
  t.loopFrame = loopFrame;
  t.decoded.resize(tune.size());
  int16_t a = 0, b = 0;
  // The whole entry is decoded once from its start, the way a player meets it the first time
  // through.
  DecodeWady(t.entry.data() + kWadyHeaderSize, t.decoded.data(), a, b, channels, frames);
  return t;
}

// What a player hears: the track from its start, then again and again from the loop point.
std::vector<int16_t> Expected(const Track& t, int channels, size_t samples) {
  std::vector<int16_t> out(t.decoded.begin(), t.decoded.end());
  while (out.size() < samples) {
    // After the first full pass, each pass repeats from loopFrame to the end. A 5 s track looping
    // at 1 s plays 5 s, then 4 s, then 4 s, and so on.
    out.insert(out.end(), t.decoded.begin() + t.loopFrame * channels, t.decoded.end());
  }
  out.resize(samples);
  return out;
}

TEST_F(SoundTest, MusicLoopsSeamlesslyWithTheRecordedSums) {
  struct Case {
    const char* what;
    size_t frames;
    size_t loopFrame;
  };
  const Case cases[] = {
      {"loop inside a second", 22050 * 6 + 7000, 22050 * 2 + 1234},
      {"data ends on a second", 22050 * 5, 22050},
      {"loop from the start", 22050 * 4 + 500, 0},
  };
  // Each case calls Init and ShutdownSound itself, so no stream state carries over to the next
  // case.
  for (const Case& c : cases) {
    Init();
    Track track = MakeTrack(2, 22050, c.frames, c.loopFrame);
    SetArchive(Archive::Bgm, {{"M07", track.entry}});
    SetMusic(*state_, 7);
    ASSERT_TRUE(Holds(SoundChannel::Music)) << c.what;
    // 364 ticks of 55 ms cover several loop seams in every case.
    auto heard = PlayWithTimer(20000);
    auto expected = Expected(track, 2, heard.size());
    size_t firstDifference = heard.size();
    for (size_t i = 0; i < heard.size(); ++i) {
      if (heard[i] != expected[i]) {
        firstDifference = i;
        break;
      }
    }
    EXPECT_EQ(firstDifference, heard.size())
        << c.what << ": first difference at frame " << firstDifference / 2;
    ShutdownSound(*state_);
  }
}

TEST_F(SoundTest, MonoMusicAtAnotherRateIsConverted) {
  Init();
  Track track = MakeTrack(1, 44100, 44100 * 5, 44100);
  SetArchive(Archive::Bgm, {{"M02", track.entry}});
  SetMusic(*state_, 2);
  auto heard = PlayWithTimer(12000);
  // QuarterBytes is one second of the track's own PCM: 44,100 frames × 1 channel × 2 bytes.
  EXPECT_EQ(sound_->Music().QuarterBytes, 88200u);
  // Compare levels at a few places long after the first loop: rate halved, mono to both sides.
  for (double seconds : {1.0, 5.5, 9.25}) {
    size_t frame = size_t(seconds * 22050);
    // After the first 5 s, play repeats the 4 s from the 1 s loop point. For example, 5.5 s maps
    // to 1 + (4.5 mod 4) = 1.5 s, source frame 66,150.
    double sourceSeconds = seconds < 5 ? seconds : 1 + std::fmod(seconds - 1, 4.0);
    size_t source = size_t(sourceSeconds * 44100);
    // The wide margin allows for resampling from 44,100 to 22,050 frames a second.
    EXPECT_NEAR(heard[2 * frame], track.decoded[source], 1500) << seconds;
    EXPECT_EQ(heard[2 * frame], heard[2 * frame + 1]) << seconds;
  }
}

TEST_F(SoundTest, QuarterSizes) {
  struct Case {
    int channels;
    int rate;
    uint32_t quarter;
  };
  // Each quarter is one second of source PCM, for example 2 channels × 22,050 × 2 bytes = 88,200.
  for (const Case& c : {Case{2, 22050, 88200}, Case{1, 22050, 44100}, Case{2, 44100, 176400}}) {
    Init();
    SetArchive(Archive::Bgm, {{"M01", MakeTrack(c.channels, c.rate, size_t(c.rate) * 5, 0).entry}});
    SetMusic(*state_, 1);
    EXPECT_TRUE(Holds(SoundChannel::Music));
    EXPECT_EQ(sound_->Music().QuarterBytes, c.quarter);
    ShutdownSound(*state_);
  }
}

TEST_F(SoundTest, MusicZeroStopsAtOnce) {
  Init();
  SetArchive(Archive::Bgm, {{"M03", MakeTrack(2, 22050, 22050 * 5, 0).entry}});
  SetMusic(*state_, 3);
  ASSERT_TRUE(Holds(SoundChannel::Music));
  uint32_t before = now_;
  SetMusic(*state_, 0);
  EXPECT_FALSE(Holds(SoundChannel::Music));
  // Stopping music takes no time on the clock, unlike a switch between tracks.
  EXPECT_EQ(now_, before);  // no dip
  EXPECT_EQ(state_->Vars.S(CurrentMusicTrack), 0);
  // The stream source goes back to 0 once music stops.
  EXPECT_EQ(sound_->Music().MusicStreamSource, 0);
}

TEST_F(SoundTest, BgmSettingOffRecordsTheTrackWithoutPlaying) {
  Init();
  SetArchive(Archive::Bgm, {{"M05", MakeTrack(2, 22050, 22050 * 5, 0).entry}});
  // BGM 1 keeps music off, but the track number is still recorded.
  state_->Settings.BGM = 1;
  SetMusic(*state_, 5);
  EXPECT_EQ(state_->Vars.S(CurrentMusicTrack), 5);
  EXPECT_FALSE(Holds(SoundChannel::Music));
  state_->Settings.BGM = 0;  // the settings dialog switched music on
  SetMusic(*state_, state_->Vars.S(CurrentMusicTrack));
  EXPECT_TRUE(Holds(SoundChannel::Music));
}

TEST_F(SoundTest, NewTrackDipsTheOldOneAndMissingTracksKeepIt) {
  Init();
  SetArchive(Archive::Bgm, {{"M01", MakeTrack(2, 22050, 22050 * 5, 0).entry},
                            {"M02", MakeTrack(2, 22050, 22050 * 5, 0).entry}});
  SetMusic(*state_, 1);
  // Nothing was playing before, so the first track starts without waiting.
  EXPECT_EQ(now_, 0u);  // nothing to dip
  SetMusic(*state_, 9);
  EXPECT_EQ(state_->Vars.S(CurrentMusicTrack), 9);
  // Track 9 is not in the archive: its number is recorded while track 1 plays on.
  EXPECT_TRUE(Holds(SoundChannel::Music));  // track 1 goes on
  SetMusic(*state_, 2);
  // The old track is lowered on the fake clock for 190–200 ms before the new one starts.
  EXPECT_GE(now_, 190u);
  EXPECT_LE(now_, 200u);
  EXPECT_TRUE(Holds(SoundChannel::Music));
  // The new track plays at MusicVolume, set to 0 by Init.
  EXPECT_EQ(sound_->Mix().Volume(SoundChannel::Music), 0);  // the new track at MusicVolume
}

TEST_F(SoundTest, MusicBreakingTheDataLimitsIsRefused) {
  auto entryWith = [](auto change) {
    // The base entry is valid: 5 s of stereo at 22,050 Hz, looping from 1 s.
    Bytes e = MakeTrack(2, 22050, 22050 * 5, 22050).entry;
    WadyHeader h = WadyHeader::Read(e.data());
    change(h, e);
    // The header is written back after the change, so only the chosen field differs.
    h.Write(e.data());
    return e;
  };
  Bytes noMagic = entryWith([](WadyHeader&, Bytes&) {});
  noMagic[0] = 'w';
  struct Case {
    const char* what;
    Bytes entry;
  };
  const Case cases[] = {
      {"no magic", noMagic},
      {"rate too high", MakeTrack(2, 48000, 48000 * 5, 0).entry},
      {"shorter than four seconds", MakeTrack(2, 22050, 22050 * 3, 0).entry},
      {"loop part under a second",
       entryWith([](WadyHeader& h, Bytes&) { h.LoopStart = h.CodedLength - 1000; })},
      {"data past the entry", entryWith([](WadyHeader& h, Bytes&) { h.CodedLength += 2; })},
      {"format record differs", entryWith([](WadyHeader& h, Bytes&) { h.Format.Channels = 1; })},
      {"no channels", entryWith([](WadyHeader& h, Bytes&) { h.Channels = 0; })},
  };
  for (const Case& c : cases) {
    Init();
    SetArchive(Archive::Bgm, {{"M04", c.entry}});
    SetMusic(*state_, 4);
    EXPECT_FALSE(Holds(SoundChannel::Music)) << c.what;
    EXPECT_EQ(sound_->Music().MusicStreamSource, 0) << c.what;
    // Pumping with nothing loaded must run through.
    PumpMusic(*state_);
    ShutdownSound(*state_);
  }
}

TEST_F(SoundTest, AnimationMusicAndSounds) {
  Init();
  Track track = MakeTrack(2, 22050, 22050 * 5, 0);
  // The entry is placed 100 bytes in, so the offset argument is exercised.
  Bytes file(100 + track.entry.size(), 0);  // the sound sits 100 bytes into the file
  std::copy(track.entry.begin(), track.entry.end(), file.begin() + 100);
  test::WriteBytes(dir_ / "anim.bin", file);
  ASSERT_TRUE(StartAnimMusic(*state_, dir_ / "anim.bin", 100, uint32_t(track.entry.size())));
  // The stream source reads 2 here, against 0 after music stops.
  EXPECT_EQ(sound_->Music().MusicStreamSource, 2);
  auto heard = PlayWithTimer(11000);
  // Music from the animation file is heard exactly as the decoded track with its loop.
  EXPECT_EQ(heard, Expected(track, 2, heard.size()));
  StopAnimMusic(*state_);
  EXPECT_FALSE(Holds(SoundChannel::Music));
  PlayAnimSound(*state_, LevelEntry(2, 1000, 76));
  // Music is stopped by now, so only the animation sound's level is heard.
  EXPECT_EQ(FirstSample(), 76);
  StopAnimSound(*state_);
  EXPECT_FALSE(Holds(SoundChannel::AnimSound));
}

}  // namespace
}  // namespace hotaru
