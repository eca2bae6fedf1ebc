/*
 * Wraps the platform audio library's stream converter and WAV loader. A PcmStreamConverter owns
 * one library audio stream built from a source layout and a target format, and its output is
 * always signed 16-bit samples in native byte order. Callers Put bytes, Flush at the end of input,
 * then ask Available and Get whole frames. ConvertPcm drives one converter over a whole buffer and
 * trims the padded tail to the length the rate ratio predicts. DecodeWaveFile loads a wave file
 * from memory and accepts it only when its sample type maps back to a SampleType.
 */
#include "platform/audio_convert.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace hotaru {
namespace {

// Frames of silence pushed after a sound so that the resampler releases the sound's last real
// frames.
constexpr int kTailFrames = 4096;

// The library format for each type, all little-endian; the return after the switch covers values
// outside the enum.
SDL_AudioFormat ToSdl(SampleType type) {
  switch (type) {
    case SampleType::U8:
      return AUDIO_U8;
    case SampleType::S16:
      return AUDIO_S16LSB;
    case SampleType::S32:
      return AUDIO_S32LSB;
    case SampleType::F32:
      return AUDIO_F32LSB;
  }
  return AUDIO_S16LSB;
}

// Inverse of ToSdl: any other format, such as big-endian data, gives nullopt and DecodeWaveFile
// refuses the file.
std::optional<SampleType> FromSdl(SDL_AudioFormat format) {
  switch (format) {
    case AUDIO_U8:
      return SampleType::U8;
    case AUDIO_S16LSB:
      return SampleType::S16;
    case AUDIO_S32LSB:
      return SampleType::S32;
    case AUDIO_F32LSB:
      return SampleType::F32;
    default:
      return std::nullopt;
  }
}

SDL_AudioStream* NewStream(const PcmLayout& from, const AudioFormat& to) {
  // Null when a channel count or rate is out of range; the source is limited to 1..8 channels
  // because counts pass through Uint8.
  if (from.channels < 1 || from.channels > 8 || from.rate <= 0 || to.channels < 1 || to.rate <= 0) {
    return nullptr;
  }
  return SDL_NewAudioStream(ToSdl(from.type), Uint8(from.channels), from.rate, AUDIO_S16SYS,
                            Uint8(to.channels), to.rate);
}

}  // namespace

int PcmLayout::BytesPerFrame() const {
  // U8 is 1 byte, S16 is 2, and S32 and F32 are 4, so stereo S16 is 4 bytes per frame.
  int bytes = type == SampleType::U8 ? 1 : type == SampleType::S16 ? 2 : 4;
  return bytes * channels;
}

bool ConvertPcm(const PcmLayout& from, std::span<const uint8_t> data, const AudioFormat& to,
                std::vector<int16_t>& out) {
  PcmStreamConverter converter(from, to);
  if (!converter.Ok()) return false;
  // A trailing partial frame is dropped: 10 bytes of stereo S16 give 8 usable bytes.
  size_t usable = data.size() - data.size() % size_t(from.BytesPerFrame());
  if (!converter.Put(data.data(), usable)) return false;
  // The resampler keeps the last few hundred frames back even when flushed: push silence
  // after the sound, then cut the result to the converted length.
  std::vector<uint8_t> silence(size_t(kTailFrames) * size_t(from.BytesPerFrame()),
                               from.type == SampleType::U8 ? 0x80 : 0);
  // The silence is 0x80 for U8, whose zero level is the midpoint, and 0 for the signed and float
  // types.
  if (!converter.Put(silence.data(), silence.size())) return false;
  converter.Flush();
  uint64_t sourceFrames = usable / size_t(from.BytesPerFrame());
  // Output frames rounded to nearest: 3 frames converted from 44100 to 22050 Hz give (66150 +
  // 22050) / 44100 = 2.
  uint64_t wanted =
      (sourceFrames * uint64_t(to.rate) + uint64_t(from.rate) / 2) / uint64_t(from.rate);
  out.resize(size_t(converter.Available()) * size_t(to.channels));
  int got = converter.Get(out.data(), converter.Available());
  // Only the frames the real sound accounts for are kept; the converted silence is cut off.
  out.resize(size_t(std::min<uint64_t>(uint64_t(got), wanted)) * size_t(to.channels));
  return true;
}

PcmStreamConverter::PcmStreamConverter(const PcmLayout& from, const AudioFormat& to)
    : stream_(NewStream(from, to)), outChannels_(to.channels) {}

PcmStreamConverter::~PcmStreamConverter() {
  if (stream_) SDL_FreeAudioStream(static_cast<SDL_AudioStream*>(stream_));
}

bool PcmStreamConverter::Put(const uint8_t* data, size_t bytes) {
  if (!stream_) return false;
  return SDL_AudioStreamPut(static_cast<SDL_AudioStream*>(stream_), data, int(bytes)) == 0;
}

void PcmStreamConverter::Flush() {
  if (stream_) SDL_AudioStreamFlush(static_cast<SDL_AudioStream*>(stream_));
}

int PcmStreamConverter::Available() const {
  if (!stream_) return 0;
  // Output bytes divided by 2 times the channel count, because every output sample is 16-bit.
  return SDL_AudioStreamAvailable(static_cast<SDL_AudioStream*>(stream_)) / (2 * outChannels_);
}

int PcmStreamConverter::Get(int16_t* out, int frames) {
  if (!stream_ || frames <= 0) return 0;
  int got =
      SDL_AudioStreamGet(static_cast<SDL_AudioStream*>(stream_), out, frames * 2 * outChannels_);
  // A library error reads as zero frames taken.
  return got < 0 ? 0 : got / (2 * outChannels_);
}

std::optional<DecodedWave> DecodeWaveFile(std::span<const uint8_t> file, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(file.data(), int(file.size()));
  if (!rw) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  SDL_AudioSpec loaded;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // With freesrc set to 1, the loader closes rw itself on success and on failure.
  if (!SDL_LoadWAV_RW(rw, 1, &loaded, &buffer, &length)) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  std::optional<SampleType> type = FromSdl(loaded.format);
  if (!type) {
    SDL_FreeWAV(buffer);
    if (error) *error = "unsupported sample type";
    return std::nullopt;
  }
  DecodedWave wave;
  wave.layout = {int(loaded.freq), int(loaded.channels), *type};
  // The samples are copied so the library's buffer can be freed at once.
  wave.data.assign(buffer, buffer + length);
  SDL_FreeWAV(buffer);
  return wave;
}

}  // namespace hotaru
