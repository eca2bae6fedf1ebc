/*
 * Walks RIFF chunks to locate a wave file's format record and data by offset, without copying
 * them. It also builds a 44-byte-header PCM WAVE file around given bytes and names format tags for
 * messages. ParseRiffWave returns at the first point where both a format chunk and a non-empty
 * data chunk have been seen.
 */
#include "audio/wave_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace hotaru {

std::optional<RiffWave> ParseRiffWave(ByteView file, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<RiffWave> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    return fail("not a RIFF/WAVE file");
  }
  // The chunk list ends where the RIFF size says, but never past the bytes we have.
  uint64_t end = std::min<uint64_t>(8 + uint64_t(ReadU32(file.data() + 4)), file.size());
  RiffWave wave;
  bool haveFormat = false, haveData = false;
  uint64_t pos = 12;
  while (pos + 8 <= end) {
    const uint8_t* chunk = file.data() + pos;
    uint32_t size = ReadU32(chunk + 4);
    uint64_t body = pos + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 14) return fail("format chunk shorter than 14 bytes");
      if (body + 14 > file.size()) return fail("format chunk past the end of the file");
      wave.FormatOffset = size_t(body);
      wave.FormatSize = size;
      uint8_t record[16] = {};
      // The record is zeroed first, so a 14-byte body leaves BitsPerSample at 0.
      std::memcpy(record, file.data() + body, size >= 16 && body + 16 <= file.size() ? 16 : 14);
      wave.Format = WaveFormat::Read(record);
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      wave.DataOffset = size_t(body);
      // A data chunk running past the end of the file keeps only the bytes present.
      wave.DataSize =
          uint32_t(std::min<uint64_t>(size, file.size() - std::min<uint64_t>(body, file.size())));
      haveData = true;
    }
    // An empty data chunk does not end the walk; a later data chunk replaces it.
    if (haveFormat && haveData && wave.DataSize != 0) return wave;
    pos = body + size;  // bodies are skipped by their size alone, without a pad byte
  }
  if (!haveFormat) return fail("no format chunk");
  return fail("no data chunk");
}

Bytes BuildPcmWave(const WaveFormat& format, ByteView pcm) {
  Bytes out(44);
  std::memcpy(&out[0], "RIFF", 4);
  // The RIFF size counts everything after the first 8 bytes: 1000 bytes of PCM give 1036, in a
  // 1044-byte file.
  WriteU32(&out[4], uint32_t(36 + pcm.size()));
  std::memcpy(&out[8], "WAVEfmt ", 8);
  WriteU32(&out[16], 16);
  format.Write(&out[20]);
  std::memcpy(&out[36], "data", 4);
  WriteU32(&out[40], uint32_t(pcm.size()));
  out.insert(out.end(), pcm.begin(), pcm.end());
  return out;
}

std::string WaveFormatTagName(uint16_t tag) {
  switch (tag) {
    case 0x0001:
      return "PCM";
    case 0x0002:
      return "MS ADPCM";
    case 0x0003:
      return "IEEE float";
    case 0x0006:
      return "A-law";
    case 0x0007:
      return "mu-law";
    case 0x0011:
      return "IMA ADPCM";
    case 0x0031:
      return "GSM 6.10";
    case 0x0055:
      return "MPEG layer 3";
    case 0xFFFE:
      return "extensible";
    default:
      break;
  }
  // Unlisted tags come back as four hex digits, for example 0x1234 as "0x1234".
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", tag);
  return text;
}

}  // namespace hotaru
