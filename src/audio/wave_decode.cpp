// The codings of wave files other than plain PCM, through libsndfile reading from memory.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio/wave_file.h"

namespace hotaru {
namespace {

// The file as libsndfile's virtual I/O sees it: a read-only span with a position.
struct MemoryFile {
  ByteView bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) { return sf_count_t(static_cast<MemoryFile*>(user)->bytes.size()); }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  const sf_count_t size = sf_count_t(f->bytes.size());
  sf_count_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? size : 0;
  // As on a file: before the start is an error, past the end reads nothing.
  if (offset < -base || offset > std::numeric_limits<sf_count_t>::max() - base) return -1;
  f->at = base + offset;
  return f->at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto* f = static_cast<MemoryFile*>(user);
  if (count <= 0 || f->at >= sf_count_t(f->bytes.size())) return 0;
  sf_count_t n = std::min(count, sf_count_t(f->bytes.size()) - f->at);
  std::memcpy(out, f->bytes.data() + f->at, size_t(n));
  f->at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

int16_t ToSample(float value) {
  if (std::isnan(value)) return 0;
  const float scaled = std::nearbyint(value * 32768.0f);
  return int16_t(std::clamp(scaled, -32768.0f, 32767.0f));
}

}  // namespace

std::optional<DecodedWave> DecodeWaveFile(ByteView file, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<DecodedWave> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
  MemoryFile memory{file};
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &memory);
  if (!sound) return fail(sf_error_number(sf_error(nullptr)));
  struct Closer {
    SNDFILE* sound;
    ~Closer() { sf_close(sound); }
  } closer{sound};
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX) return fail("not a RIFF/WAVE file");
  if (info.channels < 1 || info.samplerate < 1) return fail("no channels or no frame rate");

  // Samples are read as floats, full scale at 1.0, whatever the coding (libsndfile would read
  // float data as 16-bit integers unscaled), and rounded to 16 bits: a coding of 16-bit samples
  // comes back exactly, louder than full scale is clipped.
  DecodedWave wave;
  wave.Rate = info.samplerate;
  wave.Channels = info.channels;
  const size_t maxSamples = kMaxDecodedWaveBytes / 2;
  constexpr sf_count_t kPieceFrames = 4096;
  std::vector<float> piece(size_t(kPieceFrames) * size_t(info.channels));
  for (;;) {
    const sf_count_t got = std::max<sf_count_t>(sf_readf_float(sound, piece.data(), kPieceFrames), 0);
    const size_t samples = size_t(got) * size_t(info.channels);
    if (wave.Samples.size() + samples > maxSamples) return fail("decoded sound larger than 64 MiB");
    for (size_t i = 0; i < samples; ++i) wave.Samples.push_back(ToSample(piece[i]));
    if (got < kPieceFrames) break;
  }
  if (wave.Samples.empty()) return fail("no frames");
  return wave;
}

}  // namespace hotaru
