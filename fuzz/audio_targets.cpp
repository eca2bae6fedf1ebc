// Targets of the sound formats: the compressed sound entries and the RIFF/WAVE chunk walk.
#include <cmath>
#include <string_view>

#include "audio/wady.h"
#include "audio/wave_file.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// Tone builds interleaved samples in which channel c runs at c + 1 times the base rate, and every
// 17th frame adds a 9000 step; the peak of 21000 stays within int16.
std::vector<int16_t> Tone(size_t frames, int channels) {
  std::vector<int16_t> samples;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      const double t = double(i) / 64.0 * (c + 1);
      samples.push_back(int16_t(12000.0 * std::sin(t) + (i % 17 == 0 ? 9000 : 0)));
    }
  }
  return samples;
}

}  // namespace

std::string RunWady(ByteView input) {
  std::string parseError, decodeError;
  // The parser and the decoder both read the same input independently, so their verdicts can be
  // compared.
  const std::optional<WadyHeader> parsed = ParseWadyEntry(input, &parseError);
  WadyHeader header;
  const std::optional<Bytes> pcm = DecodeWadyEntry(input, &header, &decodeError);
  // A parser refusal needs a reason, and the decoder must refuse the same entry.
  if (!parsed) {
    if (parseError.empty()) return "a refusal without a reason";
    if (pcm) return "an entry the parser refuses was decoded";
    return {};
  }
  if (pcm) {
    // Decoded PCM must match the header's byte count and hold at least Frames × channels × 2
    // bytes.
    if (pcm->size() != header.PcmBytes) return "PCM size differs from the header";
    if (uint64_t(header.Frames) * uint64_t(header.DecodeChannels()) * 2 > pcm->size()) {
      return "fewer PCM bytes than the frames make";
    }
  } else if (decodeError.empty()) {
    return "a refusal without a reason";
  }

  // Decoding in two pieces with the sums carried over gives what one pass gives.
  const ByteView coded = input.subspan(kWadyHeaderSize);
  const int channels = parsed->DecodeChannels();
  // One coded byte is taken per channel per frame, and leftover bytes are dropped; for example,
  // 301 bytes in stereo give 150 frames, split 75 and 75.
  const size_t frames = coded.size() / size_t(channels);
  const size_t half = frames / 2;
  std::vector<int16_t> whole(frames * size_t(channels)), pieces(whole.size());
  // a and b carry the running sums between calls; both passes start them at zero.
  int16_t a = 0, b = 0;
  DecodeWady(coded.data(), whole.data(), a, b, channels, frames);
  int16_t pa = 0, pb = 0;
  DecodeWady(coded.data(), pieces.data(), pa, pb, channels, half);
  // The second piece resumes from the sums the first left in pa and pb, at the same channel-scaled
  // offset in input and output.
  DecodeWady(coded.data() + half * size_t(channels), pieces.data() + half * size_t(channels), pa,
             pb, channels, frames - half);
  // The final sums must also agree, not only the samples.
  if (whole != pieces || a != pa || b != pb) return "decoding in pieces differs from one pass";
  return {};
}

std::vector<Bytes> WadySeeds() {
  std::vector<Bytes> seeds;
  for (int channels : {1, 2}) {
    const std::vector<int16_t> tone = Tone(300, channels);
    // Each channel count gets one plain seed and one with a fifth argument of 120 and a higher
    // rate.
    seeds.push_back(EncodeWady(tone.data(), 300, channels, 22050));
    seeds.push_back(EncodeWady(tone.data(), 300, channels, 44100, 120));
  }
  return seeds;
}

// The decoder of the other codings: a result is whole frames within the ceiling, a refusal
// says why.
std::string CheckDecodedWave(ByteView input) {
  std::string error;
  const std::optional<DecodedWave> decoded = DecodeWaveFile(input, &error);
  // A refusal with a reason is a pass, and an empty return means no fault.
  if (!decoded) return error.empty() ? "a decoding refusal without a reason" : "";
  if (decoded->Channels < 1 || decoded->Rate < 1) return "decoded without channels or rate";
  if (decoded->Samples.empty()) return "decoded no frames";
  if (decoded->Samples.size() % size_t(decoded->Channels) != 0) return "decoded a partial frame";
  // Samples are counted as 2 bytes each against the ceiling.
  if (decoded->Samples.size() * 2 > kMaxDecodedWaveBytes) return "decoded past the ceiling";
  return {};
}

std::string RunWave(ByteView input) {
  // A decoder fault ends the check before the chunk walk runs.
  if (std::string fault = CheckDecodedWave(input); !fault.empty()) return fault;
  std::string error;
  const std::optional<RiffWave> wave = ParseRiffWave(input, &error);
  if (!wave) {
    if (error.empty()) return "a refusal without a reason";
    return {};
  }
  if (wave->FormatOffset + 14 > input.size()) return "format record past the end of the file";
  // DataSize is compared with the bytes left after DataOffset, so the check never adds two
  // untrusted values.
  if (wave->DataOffset > input.size() || wave->DataSize > input.size() - wave->DataOffset) {
    return "data chunk past the end of the file";
  }
  // Every tag, known or not, must map to a non-empty name.
  if (WaveFormatTagName(wave->Format.FormatTag).empty()) return "a format tag without a name";
  return {};
}

std::vector<Bytes> WaveSeeds() {
  std::vector<Bytes> seeds;
  for (int channels : {1, 2}) {
    const std::vector<int16_t> tone = Tone(64, channels);
    const ByteView pcm(reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2);
    seeds.push_back(BuildPcmWave(WaveFormat::Pcm16(channels, 22050), pcm));
  }
  // Chunks before the format, an odd-sized chunk and a 14-byte format body.
  Bytes file;
  auto put = [&file](std::string_view text) { file.insert(file.end(), text.begin(), text.end()); };
  put("RIFF");
  // The RIFF size starts as 0 and is patched once the file is complete.
  AppendU32(file, 0);
  put("WAVE");
  put("LIST");
  // The LIST body is 3 bytes and no pad byte follows, so the format chunk starts immediately after
  // it.
  AppendU32(file, 3);
  put("abc");
  put("fmt ");
  AppendU32(file, 14);
  uint8_t record[16];
  WaveFormat adpcm = WaveFormat::Pcm16(1, 11025);
  adpcm.FormatTag = 2;
  adpcm.Write(record);
  // Write fills 16 bytes, but only the first 14 are copied, matching the declared chunk size.
  for (int i = 0; i < 14; ++i) file.push_back(record[i]);
  put("data");
  AppendU32(file, 8);
  for (uint8_t b = 1; b <= 8; ++b) file.push_back(b);
  // The RIFF size excludes the 8 bytes of its own id and size field: 61 bytes in total give 53.
  WriteU32(file.data() + 4, uint32_t(file.size() - 8));
  seeds.push_back(std::move(file));
  // The codings the decoder turns into PCM: mu-law, IEEE float and IMA ADPCM (a 20-byte format
  // body: two extra bytes, then the frames of a 256-byte block).
  auto coded = [](uint16_t tag, uint16_t bits, uint16_t align, ByteView extra, size_t dataBytes) {
    Bytes f;
    auto put = [&f](std::string_view text) { f.insert(f.end(), text.begin(), text.end()); };
    put("RIFF");
    AppendU32(f, 0);
    put("WAVEfmt ");
    // The format chunk size is the 16-byte record plus any extra bytes.
    AppendU32(f, uint32_t(16 + extra.size()));
    WaveFormat format{tag, 1, 22050, 22050u * align, align, bits};
    uint8_t record[16];
    format.Write(record);
    f.insert(f.end(), record, record + 16);
    f.insert(f.end(), extra.begin(), extra.end());
    put("data");
    AppendU32(f, uint32_t(dataBytes));
    // The data bytes follow a fixed pattern, i × 37 + 11, truncated to a byte.
    for (size_t i = 0; i < dataBytes; ++i) f.push_back(uint8_t(i * 37 + 11));
    WriteU32(f.data() + 4, uint32_t(f.size() - 8));
    return f;
  };
  seeds.push_back(coded(7, 8, 1, {}, 64));
  seeds.push_back(coded(3, 32, 4, {}, 64));
  const uint8_t imaExtra[] = {2, 0, 0xF9, 0x01};  // 505 frames a block
  // The 512 data bytes make two 256-byte blocks.
  seeds.push_back(coded(0x11, 4, 256, imaExtra, 512));
  return seeds;
}

}  // namespace hotaru::fuzz
