// hotaru-tool wady, run as a user runs it.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/wady.h"
#include "audio/wave_file.h"
#include "resources/archive_format.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

// Puts the tool's path in front of the arguments, so each test passes only the words after
// "hotaru-tool"; test::Run returns the exit code, stdout and stderr.
test::RunResult Tool(std::vector<std::string> args) {
  args.insert(args.begin(), HOTARU_TOOL_BIN);
  return test::Run(args);
}

// Builds a 16-bit PCM wave that holds a sine of amplitude 8000, at 330 Hz on the first channel and
// 660 Hz on the second. Each frame takes channels × 2 bytes, so 22050 stereo frames give 88200
// bytes of samples.
Bytes ToneWave(int channels, int rate, size_t frames) {
  Bytes pcm(frames * size_t(channels) * 2);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      double v = 8000 * std::sin(2 * M_PI * 330 * (c + 1) * double(f) / rate);
      // Samples are interleaved: the sample for frame f on channel c starts at byte (f × channels
      // + c) × 2.
      WriteU16(&pcm[(f * size_t(channels) + size_t(c)) * 2], uint16_t(int16_t(v)));
    }
  }
  return BuildPcmWave(WaveFormat::Pcm16(channels, rate), pcm);
}

TEST(WadyTool, EncodeInfoDecodeRoundTrip) {
  test::TempDir dir;
  Bytes wave = ToneWave(2, 22050, 22050);
  test::WriteBytes(dir / "tone.wav", wave);
  auto encode =
      Tool({"wady", "encode", dir / "tone.wav", "-o", dir / "M01", "--loop-start", "11025"});
  ASSERT_EQ(encode.exitCode, 0) << encode.err;
  Bytes entry = test::ReadBytes(dir / "M01");
  WadyHeader h = WadyHeader::Read(entry.data());
  // The loop start was given as frame 11025. For this two-channel tone the header stores 22050,
  // twice the frame, and info below maps it back to frame 11025.
  EXPECT_EQ(h.LoopStart, 22050u);
  EXPECT_EQ(h.Frames, 22050u);

  auto info = Tool({"wady", "info", dir / "M01"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("frames          22050"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("loop start      22050 (frame 11025)"), std::string::npos) << info.out;

  auto decode = Tool({"wady", "decode", dir / "M01", "-o", dir / "back.wav"});
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  Bytes back = test::ReadBytes(dir / "back.wav");
  ASSERT_EQ(back.size(), wave.size());
  int worst = 0;
  // Skips the first 44 bytes of both files, where the wave header sits. The decoded samples need
  // not equal the input, but each must stay within 200 of it, against a peak of 8000.
  for (size_t i = 44; i < back.size(); i += 2) {
    worst = std::max(worst, std::abs(ReadS16(&back[i]) - ReadS16(&wave[i])));
  }
  EXPECT_LT(worst, 200);
}

TEST(WadyTool, ReadsEntriesFromAnArchive) {
  test::TempDir dir;
  test::WriteBytes(dir / "tone.wav", ToneWave(1, 22050, 1000));
  ASSERT_EQ(Tool({"wady", "encode", dir / "tone.wav", "-o", dir / "v"}).exitCode, 0);
  BuiltArchive archive =
      BuildArchive({{"Voice01", test::ReadBytes(dir / "v")}}, ArchiveLayout::General);
  ASSERT_TRUE(archive.ok());
  test::WriteBytes(dir / "mg_wav1.mbl", archive.bytes);
  // The entry was packed as "Voice01" and is asked for as "voice01", so the lookup must not depend
  // on letter case.
  auto decode =
      Tool({"wady", "decode", "voice01", "--archive", dir / "mg_wav1.mbl", "-o", dir / "out.wav"});
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  // A 44-byte header plus 1000 mono frames of 2 bytes each.
  EXPECT_EQ(test::ReadBytes(dir / "out.wav").size(), 44u + 2000u);
  auto missing = Tool({"wady", "info", "nothing", "--archive", dir / "mg_wav1.mbl"});
  // An entry name that the archive lacks must fail.
  EXPECT_NE(missing.exitCode, 0);
}

TEST(WadyTool, RefusesWhatItCannotHandle) {
  test::TempDir dir;
  test::WriteFile(dir / "junk", "not a sound at all, not even close to one");
  // A file that is no sound must be refused by decode, by info and by encode.
  EXPECT_NE(Tool({"wady", "decode", dir / "junk"}).exitCode, 0);
  EXPECT_NE(Tool({"wady", "info", dir / "junk"}).exitCode, 0);
  EXPECT_NE(Tool({"wady", "encode", dir / "junk", "-o", dir / "x"}).exitCode, 0);
  test::WriteBytes(dir / "tone.wav", ToneWave(1, 22050, 100));
  // The tone has 100 frames, so a loop start at frame 101 lies past its end and must be refused.
  EXPECT_NE(
      Tool({"wady", "encode", dir / "tone.wav", "-o", dir / "x", "--loop-start", "101"}).exitCode,
      0);
}

}  // namespace
}  // namespace hotaru
