// The game's compressed audio format "WADY": one byte per sample, each byte an index into a table
// of signed steps added to a running 16-bit sum per channel. Voices, effects, music and the
// sounds inside animations all use it. Pure code: bytes in, samples or errors out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.h"

namespace hotaru {

// The 128 step sizes, increasing from 0 to 32767.
extern const std::array<int16_t, 128> DeltaSteps;

// The 256-entry decoding table: entry b is DeltaSteps[b] for b < 128 and -DeltaSteps[255 - b]
// above (so byte 128 adds -32767, 254 adds -2 and 255 adds 0).
const std::array<int16_t, 256>& DeltaTable();

// Decodes frames frames of coded bytes into signed 16-bit samples. channels == 1 is mono; any
// other value means two interleaved channels (two bytes a frame). The sums are updated in place
// with 16-bit wrap-around, so a stream can be decoded in pieces.
void DecodeWady(const uint8_t* coded, int16_t* out, int16_t& sumA, int16_t& sumB, int channels,
                size_t frames);

// The PCM format record stored in a WADY header (and in RIFF "fmt " chunks).
struct WaveFormat {
  uint16_t FormatTag = 1;  // 1 = PCM
  uint16_t Channels = 2;
  uint32_t SamplesPerSec = 22050;
  uint32_t AvgBytesPerSec = 88200;
  uint16_t BlockAlign = 4;
  uint16_t BitsPerSample = 16;

  static WaveFormat Read(const uint8_t* p);  // 16 bytes
  void Write(uint8_t* p) const;
  static WaveFormat Pcm16(int channels, int rate);
  // PCM, 1 or 2 channels, 8 or 16 bits, a consistent block align and a usable rate.
  bool IsPlayablePcm() const;
};

constexpr size_t kWadyHeaderSize = 48;

struct WadyHeader {
  uint16_t Channels = 1;     // as stored: 1 mono, anything else two channels
  int32_t Rate = 0;          // frames per second
  uint32_t CodedLength = 0;  // bytes of coded data after the header
  uint32_t Frames = 0;       // frames a one-shot decodes
  uint32_t PcmBytes = 0;     // bytes of PCM a one-shot produces
  uint32_t LoopStart = 0;    // offset in the coded data where a stream continues after its end
  int16_t LoopSumA = 0;      // decoder sums at the loop start
  int16_t LoopSumB = 0;
  WaveFormat Format;

  int DecodeChannels() const { return Channels == 1 ? 1 : 2; }
  static WadyHeader Read(const uint8_t* p);  // kWadyHeaderSize bytes, magic not checked
  void Write(uint8_t* p) const;              // writes the magic too
};

// True when the bytes begin with the magic "WADY".
bool HasWadyMagic(ByteView data);

// Reads and checks the header of a whole one-shot entry: the magic, and the coded bytes of
// Frames frames lying inside the entry. On failure returns nullopt and says why in *error.
std::optional<WadyHeader> ParseWadyEntry(ByteView entry, std::string* error);

// Decodes a one-shot entry to PCM bytes (PcmBytes of them; when the header promises more than
// the frames produce, the rest is silence). nullopt with *error for bad entries, including a
// PCM size too small for the frames.
std::optional<Bytes> DecodeWadyEntry(ByteView entry, WadyHeader* header, std::string* error);

// Encodes interleaved signed 16-bit samples (channels 1 or 2) as a WADY entry. For each sample
// the step is chosen that brings the decoded value nearest to the input, so the error never
// accumulates. With a loop start (in frames), the header records the coded offset and the
// decoder sums there.
Bytes EncodeWady(const int16_t* samples, size_t frames, int channels, int rate,
                 std::optional<uint32_t> loopStartFrame = std::nullopt);

}  // namespace hotaru
