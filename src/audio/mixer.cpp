#include "audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "audio/pcm_convert.h"

namespace hotaru {

namespace {
constexpr int kBlockFrames = 1024;  // frames mixed per pass of Render
constexpr int32_t kUnityGain = 65536;
}  // namespace

int32_t VolumeToGain(int32_t volume) {
  if (volume <= -10000) return 0;
  if (volume >= 0) return kUnityGain;
  return int32_t(std::lround(65536.0 * std::pow(10.0, double(volume) / 2000.0)));
}

struct Mixer::Buffer : PcmFeed {
  // How the buffer reaches the output format.
  enum class Path {
    Native,     // it is the output format: played from storage as it is
    Converted,  // a fixed sound in another format, converted whole when it starts
    Mapped,     // a stream at the output rate: its frames mapped exactly as they are played
    Resampled,  // a stream at another rate: mapped, then through the resampler
  };

  WaveFormat format;
  PcmLayout layout;
  int outChannels = 2;
  // The buffer's bytes in its own format, kept in 16-bit storage so that native sounds are read
  // as samples without reinterpreting bytes.
  std::vector<int16_t> storage;
  uint32_t bytes = 0;
  uint32_t sourceFrames = 0;
  bool looping = false;
  bool streaming = false;
  Path path = Path::Native;
  std::vector<int16_t> converted;
  uint64_t convertedFrames = 0;
  std::unique_ptr<PcmResampler> resampler;
  int32_t volume = 0;
  int32_t gain = kUnityGain;

  // Playback state, changed by the audio thread.
  bool playing = true;
  // Converted: output frames played; otherwise source frames played (or, resampled, fed to the
  // resampler). Looping buffers wrap to 0 at once, as a sound card's play cursor does.
  uint64_t position = 0;

  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(storage.data()); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(storage.data()); }
  uint64_t TotalFrames() const { return path == Path::Converted ? convertedFrames : sourceFrames; }
  uint32_t PlayPositionBytes() const {
    uint64_t frame = position;
    if (path == Path::Converted) {
      frame = convertedFrames ? position * sourceFrames / convertedFrames : 0;
    }
    return uint32_t(std::min<uint64_t>(frame, sourceFrames) * format.BlockAlign);
  }
  // Moves the position on by frames of TotalFrames, wrapping or ending as playing would.
  void AdvancePosition(uint64_t frames) {
    const uint64_t total = TotalFrames();
    if (looping) {
      position = (position + frames) % total;
    } else {
      position = std::min(position + frames, total);
      if (position == total) playing = false;
    }
  }
  // The next source frames at the output channel count (the stream paths and the resampler's
  // feed); 0 once a one-shot has given its last frame.
  int Pull(int16_t* out, int maxFrames) override {
    if (position >= sourceFrames) return 0;
    int n = int(std::min<uint64_t>(uint64_t(maxFrames), sourceFrames - position));
    MapFrames(layout, Bytes() + position * format.BlockAlign, size_t(n), outChannels, out);
    position += uint64_t(n);
    if (looping && position == sourceFrames) position = 0;
    return n;
  }
};

Mixer::Mixer(AudioFormat output) {
  SetOutputFormat(output);
}

Mixer::~Mixer() = default;

void Mixer::SetOutputFormat(const AudioFormat& output) {
  std::lock_guard lock(mutex_);
  output_ = output;
  acc_.assign(size_t(kBlockFrames) * size_t(output.channels), 0);
  scratch_.assign(size_t(kBlockFrames) * size_t(output.channels), 0);
}

std::unique_ptr<Mixer::Buffer> Mixer::Swap(SoundChannel channel, std::unique_ptr<Buffer> next) {
  std::lock_guard lock(mutex_);
  std::swap(channels_[size_t(channel)], next);
  return next;  // freed by the caller, outside the lock
}

bool Mixer::Start(SoundChannel channel, const WaveFormat& format, ByteView pcm, bool looping,
                  int32_t volume, bool streaming) {
  Release(channel);
  if (!format.IsPlayablePcm()) return false;
  uint32_t bytes = uint32_t(pcm.size() - pcm.size() % format.BlockAlign);
  if (bytes == 0) return false;

  auto buffer = std::make_unique<Buffer>();
  buffer->format = format;
  buffer->layout = {int(format.SamplesPerSec), int(format.Channels),
                    format.BitsPerSample == 8 ? SampleType::U8 : SampleType::S16};
  buffer->outChannels = output_.channels;
  buffer->bytes = bytes;
  buffer->sourceFrames = bytes / format.BlockAlign;
  buffer->looping = looping;
  buffer->streaming = streaming;
  buffer->volume = volume;
  buffer->gain = VolumeToGain(volume);
  buffer->storage.resize((size_t(bytes) + 1) / 2);
  std::memcpy(buffer->Bytes(), pcm.data(), bytes);
  const bool sameRate = int(format.SamplesPerSec) == output_.rate;
  if (sameRate && format.BitsPerSample == 16 && int(format.Channels) == output_.channels) {
    buffer->path = Buffer::Path::Native;
  } else if (streaming) {
    buffer->path = sameRate ? Buffer::Path::Mapped : Buffer::Path::Resampled;
    if (!sameRate) {
      buffer->resampler = std::make_unique<PcmResampler>(int(format.SamplesPerSec), output_.rate,
                                                         output_.channels);
      if (!buffer->resampler->Ok()) return false;
    }
  } else {
    buffer->path = Buffer::Path::Converted;
    if (!ConvertPcm(buffer->layout, pcm.first(bytes), output_.rate, output_.channels,
                    buffer->converted)) {
      return false;
    }
    buffer->convertedFrames = buffer->converted.size() / size_t(output_.channels);
    if (buffer->convertedFrames == 0) return false;
  }
  Swap(channel, std::move(buffer));
  return true;
}

void Mixer::Release(SoundChannel channel) {
  Swap(channel, nullptr);
}

void Mixer::ReleaseAll() {
  for (int c = 0; c < kSoundChannelCount; ++c) Release(SoundChannel(c));
}

bool Mixer::Holds(SoundChannel channel) const {
  std::lock_guard lock(mutex_);
  return channels_[size_t(channel)] != nullptr;
}

bool Mixer::IsPlaying(SoundChannel channel) const {
  std::lock_guard lock(mutex_);
  const Buffer* b = channels_[size_t(channel)].get();
  return b && b->playing;
}

uint32_t Mixer::PlayPosition(SoundChannel channel) const {
  std::lock_guard lock(mutex_);
  const Buffer* b = channels_[size_t(channel)].get();
  return b ? b->PlayPositionBytes() : 0;
}

bool Mixer::Write(SoundChannel channel, uint32_t offset, const uint8_t* data, size_t size) {
  std::lock_guard lock(mutex_);
  Buffer* b = channels_[size_t(channel)].get();
  if (!b || !b->streaming || offset > b->bytes || size > b->bytes - offset) return false;
  std::memcpy(b->Bytes() + offset, data, size);
  return true;
}

void Mixer::SetVolume(SoundChannel channel, int32_t volume) {
  int32_t gain = VolumeToGain(volume);
  std::lock_guard lock(mutex_);
  if (Buffer* b = channels_[size_t(channel)].get()) {
    b->volume = volume;
    b->gain = gain;
  }
}

int32_t Mixer::Volume(SoundChannel channel) const {
  std::lock_guard lock(mutex_);
  const Buffer* b = channels_[size_t(channel)].get();
  return b ? b->volume : 0;
}

void Mixer::SetMasterVolume(int32_t volume) {
  int32_t gain = VolumeToGain(volume);
  std::lock_guard lock(mutex_);
  masterVolume_ = volume;
  masterGain_ = gain;
}

int32_t Mixer::MasterVolume() const {
  std::lock_guard lock(mutex_);
  return masterVolume_;
}

namespace {

void Accumulate(int32_t* acc, const int16_t* src, size_t samples, int32_t gain) {
  if (gain == kUnityGain) {
    for (size_t i = 0; i < samples; ++i) acc[i] += src[i];
  } else if (gain != 0) {
    for (size_t i = 0; i < samples; ++i) acc[i] += int32_t((int64_t(src[i]) * gain) >> 16);
  }
}

}  // namespace

void Mixer::MixBuffer(Buffer& b, int32_t* acc, int frames) {
  const int channels = output_.channels;
  int done = 0;
  while (done < frames && b.playing) {
    const int16_t* src = nullptr;
    int n = 0;
    switch (b.path) {
      case Buffer::Path::Native:
      case Buffer::Path::Converted: {
        const int16_t* base = b.path == Buffer::Path::Native ? b.storage.data() : b.converted.data();
        n = int(std::min<uint64_t>(uint64_t(frames - done), b.TotalFrames() - b.position));
        src = base + b.position * uint64_t(channels);
        b.AdvancePosition(uint64_t(n));
        break;
      }
      case Buffer::Path::Mapped:
        n = b.Pull(scratch_.data(), std::min(frames - done, kBlockFrames));
        if (!b.looping && b.position >= b.sourceFrames) b.playing = false;
        src = scratch_.data();
        break;
      case Buffer::Path::Resampled: {
        const int wanted = std::min(frames - done, kBlockFrames);
        n = b.resampler->Read(b, scratch_.data(), wanted);
        if (n < wanted) b.playing = false;  // the feed ended and the filter is empty
        src = scratch_.data();
        break;
      }
    }
    if (n <= 0) {
      b.playing = false;
      break;
    }
    Accumulate(acc + size_t(done) * size_t(channels), src, size_t(n) * size_t(channels), b.gain);
    done += n;
  }
}

void Mixer::SkipBuffer(Buffer& b, uint64_t frames) {
  if (b.path == Buffer::Path::Resampled) {
    // The filter is not run for sound nobody hears: the stream goes on from the source frame
    // that matches the time skipped, with the filter's state started afresh.
    b.resampler->Reset();
    frames = uint64_t(std::llround(double(frames) / b.resampler->Ratio()));
  }
  b.AdvancePosition(frames);
}

void Mixer::Skip(uint64_t frames) {
  std::lock_guard lock(mutex_);
  for (auto& buffer : channels_) {
    if (buffer && buffer->playing) SkipBuffer(*buffer, frames);
  }
}

void Mixer::Render(int16_t* out, int frames) {
  std::lock_guard lock(mutex_);
  const int channels = output_.channels;
  while (frames > 0) {
    int n = std::min(frames, kBlockFrames);
    size_t samples = size_t(n) * size_t(channels);
    std::fill_n(acc_.begin(), samples, 0);
    for (auto& buffer : channels_) {
      if (buffer && buffer->playing) MixBuffer(*buffer, acc_.data(), n);
    }
    for (size_t i = 0; i < samples; ++i) {
      int64_t v = masterGain_ == kUnityGain ? acc_[i] : (int64_t(acc_[i]) * masterGain_) >> 16;
      out[i] = int16_t(std::clamp<int64_t>(v, -32768, 32767));
    }
    out += samples;
    frames -= n;
  }
}

}  // namespace hotaru
