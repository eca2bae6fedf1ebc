/*
 * Tests check the WADY delta codec, the wave container parser and how both handle damaged input.
 * Each coded byte indexes DeltaTable, and its step is added with 16-bit wrap to one of two running
 * sums, a and b, which DecodeWady reads and writes back so decoding can resume across calls.
 * DecodeWadyEntry checks a header built by WadyHeader::Write, decodes the coded bytes and returns
 * PcmBytes of 16-bit PCM or an error. EncodeWady is tested by round trip through the decoder, and
 * ParseRiffWave by hand-built chunk lists; a seeded fuzz loop checks that both either refuse
 * damaged input or return results within its bounds.
 */
#include "audio/wady.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "audio/wave_file.h"

namespace hotaru {
namespace {

// Bytes 0 to 127 give increasing positive steps and 128 to 255 give the same steps negated in
// reverse order (t[128] = -t[127], t[254] = -t[1]), so 0 and 255 both add nothing.
TEST(DeltaTable, MirrorsTheSteps) {
  const auto& t = DeltaTable();
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 2);
  EXPECT_EQ(t[127], 32767);
  EXPECT_EQ(t[128], -32767);
  EXPECT_EQ(t[254], -2);
  EXPECT_EQ(t[255], 0);
  for (int b = 1; b < 128; ++b) EXPECT_GT(DeltaSteps[b], DeltaSteps[b - 1]) << b;
}

struct MonoCase {
  const char* what;
  int16_t start;
  std::vector<uint8_t> bytes;
  std::vector<int16_t> expected;
};

TEST(DecodeWady, MonoCases) {
  // Sums wrap in 16 bits: starting at 0, 127 gives 32767, and 127 again gives 65534 - 65536 = -2.
  // From -32767, byte 254 adds -2, giving -32769, which wraps to 32767. Small steps: +2 gives 2,
  // +4 gives 6, and 253 (the mirror of t[2]) adds -4 to give 2.
  const MonoCase cases[] = {
      {"127,127 from 0 wraps", 0, {127, 127}, {32767, -2}},
      {"byte 0 leaves the sum", 1234, {0, 0}, {1234, 1234}},
      {"byte 255 leaves the sum", -500, {255}, {-500}},
      {"byte 128 subtracts the largest step", 0, {128}, {-32767}},
      {"negative wrap", -32767, {254}, {32767}},
      {"small steps", 0, {1, 2, 253}, {2, 6, 2}},
  };
  for (const MonoCase& c : cases) {
    std::vector<int16_t> out(c.bytes.size());
    // b starts at 77 so that any write to it by a mono decode shows up.
    int16_t a = c.start, b = 77;
    DecodeWady(c.bytes.data(), out.data(), a, b, 1, c.bytes.size());
    EXPECT_EQ(out, c.expected) << c.what;
    EXPECT_EQ(a, c.expected.back()) << c.what;
    EXPECT_EQ(b, 77) << c.what << ": mono must not touch the second sum";
  }
}

TEST(DecodeWady, TwoChannelsInterleaveAndAnyOtherCountMeansTwo) {
  const uint8_t coded[] = {1, 128, 2, 255};
  for (int channels : {2, 0, 3, 9}) {
    int16_t out[4];
    int16_t a = 0, b = 0;
    // The last argument counts frames, so 2 frames read four bytes. Channel a takes 1 and then 2,
    // giving 2 and 6; channel b takes 128 and then 255, giving -32767 twice. The counts 0, 3 and 9
    // all behave like 2.
    DecodeWady(coded, out, a, b, channels, 2);
    EXPECT_EQ(out[0], 2) << channels;
    EXPECT_EQ(out[1], -32767) << channels;
    EXPECT_EQ(out[2], 6) << channels;
    EXPECT_EQ(out[3], -32767) << channels;
  }
}

TEST(DecodeWady, PiecesContinueWhereTheLastEnded) {
  std::vector<uint8_t> coded;
  for (int i = 0; i < 1000; ++i) coded.push_back(uint8_t(i * 37));
  std::vector<int16_t> whole(1000), pieces(1000);
  int16_t a = 0, b = 0;
  DecodeWady(coded.data(), whole.data(), a, b, 2, 500);
  a = b = 0;
  DecodeWady(coded.data(), pieces.data(), a, b, 2, 123);
  // 123 stereo frames use 246 bytes and samples, so the second call continues at that offset with
  // the returned sums and must reproduce the single 500-frame decode.
  DecodeWady(coded.data() + 246, pieces.data() + 246, a, b, 2, 377);
  EXPECT_EQ(whole, pieces);
}

Bytes MakeEntry(uint16_t channels, uint32_t frames, uint32_t pcmBytes, size_t codedBytes) {
  WadyHeader h;
  h.Channels = channels;
  h.Rate = 22050;
  h.CodedLength = uint32_t(codedBytes);
  h.Frames = frames;
  h.PcmBytes = pcmBytes;
  h.Format = WaveFormat::Pcm16(channels == 1 ? 1 : 2, 22050);
  // Every coded byte is 1, so each one adds t[1] = 2 to its channel's sum, making decoded values
  // easy to predict.
  Bytes e(kWadyHeaderSize + codedBytes, 1);
  h.Write(e.data());
  return e;
}

TEST(DecodeWadyEntry, OutputSizes) {
  std::string error;
  WadyHeader h;
  auto stereo = DecodeWadyEntry(MakeEntry(2, 10, 40, 20), &h, &error);
  ASSERT_TRUE(stereo) << error;
  EXPECT_EQ(stereo->size(), 40u);  // frames x 4
  // Ten stereo frames from 20 bytes give each channel ten steps of 2, so the last frame holds 20
  // and 20. Likewise ten mono bytes end at 20, and four mono frames end at 8.
  EXPECT_EQ(ReadS16(&(*stereo)[36]), 20);
  EXPECT_EQ(ReadS16(&(*stereo)[38]), 20);
  auto mono = DecodeWadyEntry(MakeEntry(1, 10, 20, 10), &h, &error);
  ASSERT_TRUE(mono) << error;
  EXPECT_EQ(mono->size(), 20u);
  EXPECT_EQ(ReadS16(&(*mono)[18]), 20);
  auto padded = DecodeWadyEntry(MakeEntry(1, 4, 12, 4), &h, &error);
  ASSERT_TRUE(padded) << error;
  EXPECT_EQ(ReadS16(&(*padded)[6]), 8);
  EXPECT_EQ(ReadS16(&(*padded)[8]), 0);  // promised bytes past the frames are silence
}

TEST(DecodeWadyEntry, RefusesBadEntries) {
  struct Case {
    const char* what;
    Bytes entry;
  };
  Bytes noMagic = MakeEntry(1, 4, 8, 4);
  noMagic[0] = 'X';
  Bytes shortHeader = MakeEntry(1, 0, 0, 0);
  shortHeader.resize(20);
  // Eleven mono frames need 11 coded bytes but only 10 exist, and six stereo frames need 12 but
  // only 11 exist. A PCM size of 19 is below 5 x 4. For the huge count, 0xFFFFFFFF x 4 wraps in 32
  // bits to exactly 0xFFFFFFFC, and the entry must still be refused.
  const Case cases[] = {
      {"no magic", noMagic},
      {"shorter than the header", shortHeader},
      {"frames past the entry", MakeEntry(1, 11, 22, 10)},
      {"stereo frames past the entry", MakeEntry(2, 6, 24, 11)},
      {"pcm size too small", MakeEntry(2, 5, 19, 10)},
      {"huge frame count", MakeEntry(2, 0xFFFFFFFF, 0xFFFFFFFC, 10)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(DecodeWadyEntry(c.entry, nullptr, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

std::vector<int16_t> Sine(size_t frames, int channels, double freq, double amp) {
  std::vector<int16_t> s(frames * channels);
  for (size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      // Channel c runs at (c + 1) times freq, so the two stereo channels carry different signals.
      s[f * channels + c] =
          int16_t(amp * std::sin(2 * M_PI * freq * (c + 1) * double(f) / 22050.0));
    }
  }
  return s;
}

TEST(EncodeWady, RoundTripStaysCloseAndRecordsLoopSums) {
  for (int channels : {1, 2}) {
    auto input = Sine(4000, channels, 440, 12000);
    Bytes entry = EncodeWady(input.data(), 4000, channels, 22050, 1000);
    WadyHeader h;
    std::string error;
    auto pcm = DecodeWadyEntry(entry, &h, &error);
    ASSERT_TRUE(pcm) << error;
    ASSERT_EQ(pcm->size(), input.size() * 2);
    EXPECT_EQ(h.Rate, 22050);
    // CodedLength and LoopStart are recorded in coded bytes (frames x channels), while the loop
    // point is passed in frames.
    EXPECT_EQ(h.CodedLength, 4000u * channels);
    EXPECT_EQ(h.LoopStart, 1000u * channels);
    int maxError = 0;
    for (size_t i = 0; i < input.size(); ++i) {
      maxError = std::max(maxError, std::abs(ReadS16(&(*pcm)[2 * i]) - input[i]));
    }
    EXPECT_LT(maxError, 300) << channels;
    // The loop sums are the decoded values just before the loop frame.
    EXPECT_EQ(h.LoopSumA, ReadS16(&(*pcm)[2 * (999 * channels)]));
    if (channels == 2) {
      EXPECT_EQ(h.LoopSumB, ReadS16(&(*pcm)[2 * (999 * 2 + 1)]));
    }
  }
}

TEST(EncodeWady, UsesWrapAroundWhenItIsNearer) {
  const int16_t input[] = {32767, -32768};
  // The jump from 32767 to -32768 is one step upward with wrap instead of 65535 downward, so the
  // decoded result lands within 2 of -32768.
  Bytes entry = EncodeWady(input, 2, 1, 22050);
  auto pcm = DecodeWadyEntry(entry, nullptr, nullptr);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(ReadS16(&(*pcm)[0]), 32767);
  EXPECT_LE(std::abs(ReadS16(&(*pcm)[2]) + 32768), 2);
}

TEST(RiffWave, FindsFormatAndData) {
  const uint8_t pcm[] = {1, 0, 2, 0, 3, 0, 4, 0};
  Bytes file = BuildPcmWave(WaveFormat::Pcm16(2, 22050), pcm);
  std::string error;
  auto wave = ParseRiffWave(file, &error);
  ASSERT_TRUE(wave) << error;
  EXPECT_EQ(wave->Format.Channels, 2);
  // 12 bytes of RIFF header, 24 bytes of fmt chunk and 8 bytes of data chunk header put the data
  // at 44.
  EXPECT_EQ(wave->DataOffset, 44u);
  EXPECT_EQ(wave->DataSize, 8u);
}

Bytes Chunked(const std::vector<std::pair<std::string, Bytes>>& chunks) {
  // Chunks are written in the given order with no pad byte after odd sizes, and the RIFF size
  // field is the total length minus 8.
  Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& [id, body] : chunks) {
    out.insert(out.end(), id.begin(), id.end());
    AppendU32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
  }
  WriteU32(&out[4], uint32_t(out.size() - 8));
  return out;
}

TEST(RiffWave, RefusesBrokenFiles) {
  Bytes fmt(16);
  WaveFormat::Pcm16(1, 22050).Write(fmt.data());
  Bytes data = {1, 2, 3, 4};
  Bytes notRiff = Chunked({{"fmt ", fmt}, {"data", data}});
  notRiff[0] = 'X';
  Bytes notWave = Chunked({{"fmt ", fmt}, {"data", data}});
  notWave[8] = 'X';
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"not RIFF", notRiff},
      {"not WAVE", notWave},
      {"short format chunk", Chunked({{"fmt ", Bytes(13)}, {"data", data}})},
      {"no data chunk", Chunked({{"fmt ", fmt}, {"LIST", data}})},
      {"empty data chunk", Chunked({{"fmt ", fmt}, {"data", {}}})},
      {"no format chunk", Chunked({{"data", data}})},
      {"truncated", Bytes{'R', 'I', 'F', 'F'}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseRiffWave(c.file, &error)) << c.what;
  }
}

TEST(RiffWave, SkipsOtherChunksAndClipsDataToTheFile) {
  Bytes fmt(16);
  WaveFormat::Pcm16(1, 22050).Write(fmt.data());
  // The LIST body has an odd length and no pad byte, yet the fmt chunk after it must still be
  // found.
  Bytes file = Chunked({{"LIST", Bytes(5)}, {"fmt ", fmt}, {"data", Bytes(10, 7)}});
  // The data size field sits 14 bytes from the end: 4 size bytes followed by 10 data bytes.
  WriteU32(&file[file.size() - 14], 1000);  // data size beyond the file
  WriteU32(&file[4], 5000);
  auto wave = ParseRiffWave(file, nullptr);
  ASSERT_TRUE(wave);
  EXPECT_EQ(wave->DataSize, 10u);
  EXPECT_EQ(file[wave->DataOffset], 7);
}

// Damaged entries and files: every outcome is a refusal or a result within the input's bounds.
TEST(DamagedInput, DecoderAndChunkWalkStayInBounds) {
  // A fixed seed makes any failing round reproducible.
  std::mt19937 rng(99);
  std::vector<int16_t> tone(600);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(i * 97);
  Bytes entry = EncodeWady(tone.data(), 300, 2, 22050);
  const uint8_t pcm[8] = {};
  Bytes wave = BuildPcmWave(WaveFormat::Pcm16(2, 22050), pcm);
  for (int round = 0; round < 3000; ++round) {
    for (const Bytes* original : {&entry, &wave}) {
      Bytes damaged = *original;
      int changes = 1 + int(rng() % 4);
      for (int c = 0; c < changes; ++c) {
        // Damage falls in the first 48 bytes, or anywhere in the input if it is shorter.
        size_t at = rng() % std::min<size_t>(damaged.size(), 48);
        damaged[at] = uint8_t(rng());
      }
      // In about a third of rounds the input is also cut to a random length, which can be zero.
      if (rng() % 3 == 0) damaged.resize(rng() % (damaged.size() + 1));
      WadyHeader h;
      if (auto decoded = DecodeWadyEntry(damaged, &h, nullptr)) {
        EXPECT_EQ(decoded->size(), h.PcmBytes);
      }
      if (auto parsed = ParseRiffWave(damaged, nullptr)) {
        // Any accepted file must have its data and at least 14 format bytes lying inside the
        // damaged buffer.
        EXPECT_LE(parsed->DataOffset + parsed->DataSize, damaged.size());
        EXPECT_LE(parsed->FormatOffset + 14, damaged.size());
      }
    }
  }
}

}  // namespace
}  // namespace hotaru
