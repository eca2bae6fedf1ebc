// The mixer: the five sound channels, each holding at most one sound buffer with its own format,
// play position, looping flag and volume, mixed into the output format (the "primary" format,
// 22,050 frames a second, two channels, 16 bits) with a master volume.
//
// Sounds at the output rate reach the mix exactly (an 8-bit or mono sound is widened and copied
// to both channels, nothing rounded), so at volume 0 they pass bit for bit; other rates are
// resampled.
//
// Threading: Render runs on the audio thread; every other member is called from the game
// thread. The two meet only under mutex_, held for one rendered block on the audio side and for
// a pointer swap, a flag, a volume or one buffer copy on the game side. Buffers are built and
// freed outside the lock, so the audio thread never waits for a conversion or a free.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/wady.h"
#include "common/bytes.h"
#include "platform/audio_device.h"

namespace hotaru {

enum class SoundChannel : int { Voice, Effect, LoopEffect, Music, AnimSound, Count };
constexpr int kSoundChannelCount = int(SoundChannel::Count);

// Volumes are attenuations in hundredths of a decibel: 0 full, -10000 and below silent, above 0
// taken as 0. The gain is 10^(volume / 2000), as a 16.16 fixed-point factor.
int32_t VolumeToGain(int32_t volume);

class Mixer : public AudioSource {
 public:
  explicit Mixer(AudioFormat output = {22050, 2});
  ~Mixer() override;

  // The output format; set before sounds start (the device's format once it is open).
  void SetOutputFormat(const AudioFormat& output);
  AudioFormat OutputFormat() const { return output_; }

  // Puts a sound on the channel, releasing what the channel held, and starts it from position 0.
  // A streaming buffer may be rewritten with Write while it plays (music); others are fixed.
  // False (the channel left empty) when the format is not playable PCM or cannot be converted.
  bool Start(SoundChannel channel, const WaveFormat& format, ByteView pcm, bool looping,
             int32_t volume, bool streaming = false);
  // Releases the channel's buffer: its sound stops at once.
  void Release(SoundChannel channel);
  void ReleaseAll();

  bool Holds(SoundChannel channel) const;
  // Holds a buffer that has not reached its end (looping buffers play until released).
  bool IsPlaying(SoundChannel channel) const;
  // Byte offset in the buffer (in the buffer's own format) of the next frame to be played.
  uint32_t PlayPosition(SoundChannel channel) const;
  // Copies bytes into a streaming buffer at offset; false when out of range or not streaming.
  bool Write(SoundChannel channel, uint32_t offset, const uint8_t* data, size_t size);

  void SetVolume(SoundChannel channel, int32_t volume);
  int32_t Volume(SoundChannel channel) const;  // of the held buffer; 0 when none
  void SetMasterVolume(int32_t volume);
  int32_t MasterVolume() const;

  // Audio thread: mixes the next frames of every playing channel.
  void Render(int16_t* out, int frames) override;
  // Moves every playing channel on as Render would, without mixing. Exact for everything but a
  // stream at another rate than the output, which goes on at the source frame that matches the
  // time skipped (its resampler's state and lookahead are dropped).
  void Skip(uint64_t frames) override;

 private:
  struct Buffer;
  void MixBuffer(Buffer& buffer, int32_t* acc, int frames);
  static void SkipBuffer(Buffer& buffer, uint64_t frames);
  std::unique_ptr<Buffer> Swap(SoundChannel channel, std::unique_ptr<Buffer> next);

  AudioFormat output_;
  mutable std::mutex mutex_;
  std::array<std::unique_ptr<Buffer>, kSoundChannelCount> channels_;
  int32_t masterVolume_ = 0;
  int32_t masterGain_ = 65536;
  // Audio-thread scratch, sized once.
  std::vector<int32_t> acc_;
  std::vector<int16_t> scratch_;
};

}  // namespace hotaru
