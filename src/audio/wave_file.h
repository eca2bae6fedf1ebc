// RIFF/WAVE files: the chunk walk the voice loader uses, and a writer for PCM files (tools,
// captured audio). Pure code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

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

// A canonical 44-byte-header PCM WAVE file.
Bytes BuildPcmWave(const WaveFormat& format, ByteView pcm);

// Name of a wave format tag for messages ("PCM", "MS ADPCM", ... or the number in hex).
std::string WaveFormatTagName(uint16_t tag);

}  // namespace hotaru
