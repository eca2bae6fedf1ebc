// RIFF/WAVE files: the chunk walk the voice loader uses, the decoder of the other codings, and
// a writer for PCM files (tools, captured audio). Pure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/wady.h"
#include "common/bytes.h"

namespace hotaru {

struct RiffWave {
  WaveFormat Format;        // BitsPerSample 0 when the "fmt " body has only 14 bytes
  size_t FormatOffset = 0;  // start of the "fmt " body
  uint32_t FormatSize = 0;
  size_t DataOffset = 0;  // start of the "data" body
  uint32_t DataSize = 0;  // clipped to the bytes the file really has
};

// Walks the chunks of a RIFF/WAVE file. Refused (nullopt, reason in *error): no "RIFF"/"WAVE",
// a "fmt " body shorter than 14 bytes, or no format and non-empty data before the end.
std::optional<RiffWave> ParseRiffWave(ByteView file, std::string* error);

// A wave file of another coding turned into 16-bit PCM at the file's own rate and channel count,
// as the system's codec manager suggests for it.
struct DecodedWave {
  int Rate = 0;
  int Channels = 0;
  std::vector<int16_t> Samples;  // interleaved
};

// The most PCM a decoded wave file may give: 64 MiB, over six minutes of two channels at
// 44,100 frames a second; longer files are refused rather than held in memory.
constexpr size_t kMaxDecodedWaveBytes = size_t(64) << 20;

// Decodes a RIFF/WAVE file of any coding libsndfile reads (MS ADPCM, IMA ADPCM, A-law, mu-law,
// IEEE float, GSM 6.10, MPEG layer 3, extensible, PCM of other widths). Float samples beyond
// full scale are clipped. nullopt with the reason in *error when the file cannot be decoded,
// gives no frames or would exceed kMaxDecodedWaveBytes.
std::optional<DecodedWave> DecodeWaveFile(ByteView file, std::string* error);

// A canonical 44-byte-header PCM WAVE file.
Bytes BuildPcmWave(const WaveFormat& format, ByteView pcm);

// Name of a wave format tag for messages ("PCM", "MS ADPCM", ... or the number in hex).
std::string WaveFormatTagName(uint16_t tag);

}  // namespace hotaru
