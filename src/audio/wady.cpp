/*
 * Implements the WADY codec. DeltaSteps expands once into a 256-entry step table. The decoder adds
 * table steps to one or two running 16-bit sums. The header is read and written at fixed
 * little-endian offsets, and entry checks bound Frames by the bytes present. DecodeWadyEntry runs
 * ParseWadyEntry and then DecodeWady from zero sums. EncodeWady picks each byte through a sorted
 * index of the table values, so its output decodes with DecodeWady to the value nearest each
 * input, given the sum reached so far.
 */
#include "audio/wady.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hotaru {

const std::array<int16_t, 128> DeltaSteps = {
    0,     2,     4,     6,     8,     10,    12,    15,    18,    21,    24,    28,    32,
    36,    40,    44,    49,    54,    59,    64,    70,    76,    82,    88,    95,    102,
    109,   116,   124,   132,   140,   148,   160,   170,   180,   190,   200,   210,   220,
    230,   240,   255,   270,   285,   300,   320,   340,   360,   380,   400,   425,   450,
    475,   500,   525,   550,   580,   610,   640,   670,   700,   735,   770,   805,   840,
    875,   910,   950,   990,   1030,  1070,  1110,  1150,  1190,  1230,  1270,  1310,  1350,
    1390,  1430,  1470,  1510,  1550,  1600,  1700,  1800,  1900,  2000,  2100,  2200,  2300,
    2400,  2550,  2700,  2850,  3000,  3200,  3500,  3800,  4200,  4600,  5000,  5500,  6000,
    6500,  7000,  7500,  8000,  8500,  9000,  9500,  10000, 11000, 12000, 13000, 14000, 15000,
    16000, 17000, 18000, 19000, 20000, 22000, 24000, 26000, 28000, 30000, 32767,
};

const std::array<int16_t, 256>& DeltaTable() {
  // Built once on first use, as a function-local static. The upper half walks DeltaSteps backwards
  // with negated values, so larger bytes there mean smaller downward steps.
  static const std::array<int16_t, 256> table = [] {
    std::array<int16_t, 256> t{};
    for (int b = 0; b < 128; ++b) t[b] = DeltaSteps[b];
    for (int b = 128; b < 256; ++b) t[b] = int16_t(-DeltaSteps[255 - b]);
    return t;
  }();
  return table;
}

void DecodeWady(const uint8_t* coded, int16_t* out, int16_t& sumA, int16_t& sumB, int channels,
                size_t frames) {
  const int16_t* table = DeltaTable().data();
  // Unsigned arithmetic gives the 16-bit wrap-around without signed overflow.
  uint16_t a = uint16_t(sumA), b = uint16_t(sumB);
  // A mono frame reads one byte. Otherwise frame i reads bytes 2i and 2i+1, one for each sum.
  if (channels == 1) {
    for (size_t i = 0; i < frames; ++i) {
      // Example: sum 32767 plus table[1] = 2 is 32769 as uint16_t, which is stored as -32767.
      a = uint16_t(a + uint16_t(table[coded[i]]));
      out[i] = int16_t(a);
    }
  } else {
    for (size_t i = 0; i < frames; ++i) {
      a = uint16_t(a + uint16_t(table[coded[2 * i]]));
      b = uint16_t(b + uint16_t(table[coded[2 * i + 1]]));
      out[2 * i] = int16_t(a);
      out[2 * i + 1] = int16_t(b);
    }
  }
  // Written back so that a call on the following piece continues from these sums.
  sumA = int16_t(a);
  sumB = int16_t(b);
}

WaveFormat WaveFormat::Read(const uint8_t* p) {
  WaveFormat f;
  f.FormatTag = ReadU16(p);
  f.Channels = ReadU16(p + 2);
  f.SamplesPerSec = ReadU32(p + 4);
  f.AvgBytesPerSec = ReadU32(p + 8);
  f.BlockAlign = ReadU16(p + 12);
  f.BitsPerSample = ReadU16(p + 14);
  return f;
}

void WaveFormat::Write(uint8_t* p) const {
  WriteU16(p, FormatTag);
  WriteU16(p + 2, Channels);
  WriteU32(p + 4, SamplesPerSec);
  WriteU32(p + 8, AvgBytesPerSec);
  WriteU16(p + 12, BlockAlign);
  WriteU16(p + 14, BitsPerSample);
}

// The dependent fields are derived: 2 channels at 22050 give BlockAlign 4 and AvgBytesPerSec
// 88200.
WaveFormat WaveFormat::Pcm16(int channels, int rate) {
  WaveFormat f;
  f.FormatTag = 1;
  f.Channels = uint16_t(channels);
  f.SamplesPerSec = uint32_t(rate);
  f.BlockAlign = uint16_t(2 * channels);
  f.AvgBytesPerSec = uint32_t(rate) * f.BlockAlign;
  f.BitsPerSample = 16;
  return f;
}

bool WaveFormat::IsPlayablePcm() const {
  // AvgBytesPerSec is not compared. Example: 8-bit stereo needs BlockAlign 2, and so does 16-bit
  // mono.
  return FormatTag == 1 && (Channels == 1 || Channels == 2) &&
         (BitsPerSample == 8 || BitsPerSample == 16) &&
         BlockAlign == Channels * BitsPerSample / 8 && SamplesPerSec >= 1000 &&
         SamplesPerSec <= 192000;
}

WadyHeader WadyHeader::Read(const uint8_t* p) {
  WadyHeader h;
  // Bytes 0 to 5, the magic and a 16-bit field, are not read here; Write puts 0 in that field. The
  // format record fills bytes 32 to 47, the end of the 48-byte header.
  h.Channels = ReadU16(p + 6);
  h.Rate = ReadS32(p + 8);
  h.CodedLength = ReadU32(p + 12);
  h.Frames = ReadU32(p + 16);
  h.PcmBytes = ReadU32(p + 20);
  h.LoopStart = ReadU32(p + 24);
  h.LoopSumA = ReadS16(p + 28);
  h.LoopSumB = ReadS16(p + 30);
  h.Format = WaveFormat::Read(p + 32);
  return h;
}

void WadyHeader::Write(uint8_t* p) const {
  std::memcpy(p, "WADY", 4);
  WriteU16(p + 4, 0);
  WriteU16(p + 6, Channels);
  WriteU32(p + 8, uint32_t(Rate));
  WriteU32(p + 12, CodedLength);
  WriteU32(p + 16, Frames);
  WriteU32(p + 20, PcmBytes);
  WriteU32(p + 24, LoopStart);
  WriteU16(p + 28, uint16_t(LoopSumA));
  WriteU16(p + 30, uint16_t(LoopSumB));
  Format.Write(p + 32);
}

bool HasWadyMagic(ByteView data) {
  return data.size() >= 4 && std::memcmp(data.data(), "WADY", 4) == 0;
}

std::optional<WadyHeader> ParseWadyEntry(ByteView entry, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<WadyHeader> {
    if (error) *error = why;
    return std::nullopt;
  };
  // The magic test runs first, so an entry under 4 bytes is reported as lacking the magic.
  if (!HasWadyMagic(entry)) return fail("no WADY magic");
  if (entry.size() < kWadyHeaderSize) return fail("entry shorter than its header");
  WadyHeader h = WadyHeader::Read(entry.data());
  // The product is 64-bit so a huge Frames cannot wrap, and the subtraction below cannot underflow
  // after the size check. Example: 1000 stereo frames need 2000 coded bytes, so the entry must be
  // at least 2048 bytes.
  uint64_t codedNeeded = uint64_t(h.Frames) * uint64_t(h.DecodeChannels());
  if (codedNeeded > entry.size() - kWadyHeaderSize) return fail("frames past the end of the entry");
  return h;
}

std::optional<Bytes> DecodeWadyEntry(ByteView entry, WadyHeader* header, std::string* error) {
  std::optional<WadyHeader> h = ParseWadyEntry(entry, error);
  if (!h) return std::nullopt;
  uint64_t decodedBytes = uint64_t(h->Frames) * uint64_t(h->DecodeChannels()) * 2;
  if (h->PcmBytes < decodedBytes) {
    if (error) *error = "PCM size smaller than the frames";
    return std::nullopt;
  }
  // A promise far beyond what the frames make is a broken header, not a long silence.
  if (h->PcmBytes - decodedBytes > 4 * decodedBytes + 65536) {
    if (error) *error = "PCM size far beyond the frames";
    return std::nullopt;
  }
  // Zero-filled, so any bytes beyond the decoded ones stay silent.
  Bytes pcm(h->PcmBytes, 0);
  // PCM bytes are little-endian like the host; decode straight into them.
  std::vector<int16_t> samples(size_t(decodedBytes / 2));
  // A one-shot starts from zero sums; the header's loop sums are not used here.
  int16_t a = 0, b = 0;
  DecodeWady(entry.data() + kWadyHeaderSize, samples.data(), a, b, h->DecodeChannels(), h->Frames);
  for (size_t i = 0; i < samples.size(); ++i) WriteU16(&pcm[2 * i], uint16_t(samples[i]));
  // The header is copied out only on success.
  if (header) *header = *h;
  return pcm;
}

namespace {

// The distinct table values in increasing order, with a byte that produces each.
struct StepIndex {
  // There are 255 slots, not 256: byte 255 decodes to 0 like byte 0. Leaving it out keeps the
  // values distinct and strictly increasing, which lower_bound needs.
  std::array<int32_t, 255> values{};
  std::array<uint8_t, 255> bytes{};
  StepIndex() {
    int n = 0;
    for (int b = 128; b < 255; ++b) {  // -32767 .. -2
      values[n] = DeltaTable()[b];
      bytes[n++] = uint8_t(b);
    }
    for (int b = 0; b < 128; ++b) {  // 0 .. 32767
      values[n] = DeltaTable()[b];
      bytes[n++] = uint8_t(b);
    }
  }
};

// The byte whose step takes sum nearest to target, wrap-around included.
uint8_t NearestStep(const StepIndex& steps, int16_t sum, int16_t target) {
  uint8_t best = 0;
  int bestError = 1 << 30;
  // Reaching the target may need a wrap. The shifts of 0 and plus or minus 65536 try the
  // difference both directly and as its wrapped equivalent, and each candidate's decoded result is
  // measured against the target.
  int wanted = int(target) - int(sum);
  for (int shift : {0, -65536, 65536}) {
    int d = wanted + shift;
    // lower_bound gives the first value not below d; it and the value before it are the nearest on
    // either side. Example: sum 32000, target -32000, shift 65536 gives d 1536. The candidates
    // 1510 and 1550 wrap to -32026 and -31986, so 1550 wins with error 14.
    auto it = std::lower_bound(steps.values.begin(), steps.values.end(), d);
    for (int k : {0, -1}) {
      auto cand = it + k;
      if (cand < steps.values.begin() || cand >= steps.values.end()) continue;
      int16_t decoded = int16_t(uint16_t(uint16_t(sum) + uint16_t(*cand)));
      int error = std::abs(int(decoded) - int(target));
      // The strict less-than keeps the first best found, so ties go to the earlier shift and
      // candidate.
      if (error < bestError) {
        bestError = error;
        best = steps.bytes[size_t(cand - steps.values.begin())];
      }
    }
  }
  return best;
}

}  // namespace

Bytes EncodeWady(const int16_t* samples, size_t frames, int channels, int rate,
                 std::optional<uint32_t> loopStartFrame) {
  static const StepIndex steps;
  // Any count other than 1 is encoded as two channels.
  channels = channels == 1 ? 1 : 2;
  WadyHeader h;
  h.Channels = uint16_t(channels);
  h.Rate = rate;
  h.CodedLength = uint32_t(frames * channels);
  h.Frames = uint32_t(frames);
  h.PcmBytes = uint32_t(frames * channels * 2);
  h.Format = WaveFormat::Pcm16(channels, rate);
  Bytes out(kWadyHeaderSize + frames * channels);
  uint8_t* coded = out.data() + kWadyHeaderSize;
  int16_t sums[2] = {0, 0};
  // Without a loop start, frame 0 is used, so the loop fields record zero sums and offset 0. A
  // start past the end is clamped to frames.
  uint32_t loopFrame = loopStartFrame ? std::min<uint32_t>(*loopStartFrame, uint32_t(frames)) : 0;
  for (size_t f = 0; f < frames; ++f) {
    // The sums are taken before frame f is coded, which is the state a decoder has on reaching it.
    if (f == loopFrame) {
      h.LoopSumA = sums[0];
      h.LoopSumB = channels == 2 ? sums[1] : 0;
    }
    for (int c = 0; c < channels; ++c) {
      int16_t target = samples[f * channels + c];
      uint8_t byte = NearestStep(steps, sums[c], target);
      coded[f * channels + c] = byte;
      // The sum advances by the chosen step, not to the target, so later choices correct earlier
      // errors instead of drifting.
      sums[c] = int16_t(uint16_t(uint16_t(sums[c]) + uint16_t(DeltaTable()[byte])));
    }
  }
  // A loop at the very end never matches inside the loop above, so the final sums are recorded
  // here.
  if (loopFrame == frames) {
    h.LoopSumA = sums[0];
    h.LoopSumB = channels == 2 ? sums[1] : 0;
  }
  // Stored in coded bytes: a stereo loop at frame 100 becomes 200.
  h.LoopStart = loopFrame * uint32_t(channels);
  h.Write(out.data());
  return out;
}

}  // namespace hotaru
