// PCM conversion and wave-file decoding through the audio library of the platform layer: rate,
// channel count and sample type of any sound to the output format, and the compressed wave
// formats the library's WAV loader knows (MS ADPCM, IMA ADPCM, A-law, mu-law, IEEE float).
// Works without the audio device being open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace hotaru {

enum class SampleType { U8, S16, S32, F32 };

struct PcmLayout {
  int rate = 22050;
  int channels = 2;
  SampleType type = SampleType::S16;
  int BytesPerFrame() const;
};

// Converts a whole sound to interleaved 16-bit samples in the given format. False when the
// library refuses the formats.
bool ConvertPcm(const PcmLayout& from, std::span<const uint8_t> data, const AudioFormat& to,
                std::vector<int16_t>& out);

// Converts a sound fed in pieces, keeping the resampler's state between pieces (no seams).
class PcmStreamConverter {
 public:
  PcmStreamConverter(const PcmLayout& from, const AudioFormat& to);
  ~PcmStreamConverter();
  PcmStreamConverter(const PcmStreamConverter&) = delete;
  PcmStreamConverter& operator=(const PcmStreamConverter&) = delete;

  bool Ok() const { return stream_ != nullptr; }
  bool Put(const uint8_t* data, size_t bytes);
  // Marks the end of the input: what the resampler holds back becomes available.
  void Flush();
  // Frames ready to be taken.
  int Available() const;
  // Takes up to frames frames; returns the count taken.
  int Get(int16_t* out, int frames);

 private:
  void* stream_ = nullptr;
  int outChannels_ = 2;
};

struct DecodedWave {
  PcmLayout layout;
  std::vector<uint8_t> data;
};

// Decodes a RIFF/WAVE file of any format the library's WAV loader knows. nullopt with the
// reason in *error otherwise.
std::optional<DecodedWave> DecodeWaveFile(std::span<const uint8_t> file, std::string* error);

}  // namespace hotaru
