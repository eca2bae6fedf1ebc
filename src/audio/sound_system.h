// The sound service: the output device, the mixer playing the five channels, and the music
// stream's state and work buffers. One instance lives beside GameState for the whole run
// (GameState::Services.Sound); the operations in sound.h work through it.
//
// Wiring (by the game object, before InitSound):
//   SoundSystem sound(ThePlatform().Audio());
//   state.Services.Sound = &sound;
//   InitSound(state);        // opens the device; failure leaves the game silent
//   ...
//   ShutdownSound(state);    // closes the device; then the SoundSystem may go
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/wady.h"
#include "common/bytes.h"
#include "platform/audio_device.h"

namespace hotaru {

// How the music start waits while it lowers the old track: the clock, a sleep and the message
// pump. By default the platform's; tests give their own.
struct SoundClock {
  std::function<uint32_t()> Ticks;
  std::function<void(uint32_t)> Sleep;
  std::function<void()> ProcessMessages;

  static SoundClock FromPlatform();  // ThePlatform() at the time of each call
};

// The frame clock of timed loops: WaitFrame(p) pumps messages, then sleeps until the next
// multiple of p ms after the start and returns how many periods passed (at least 1).
class FrameClock {
 public:
  explicit FrameClock(const SoundClock& clock) : clock_(clock) {}
  void Start() { start_ = clock_.Ticks(); }
  int WaitFrame(uint32_t period);

 private:
  const SoundClock& clock_;
  uint32_t start_ = 0;
};

// The music stream: one at a time, from the music archive or from an animation file.
struct MusicStream {
  static constexpr size_t kCodedBytes = 352800;    // 4 s of two channels at 44,100 frames/s
  static constexpr size_t kDecodedBytes = 705600;  // the same, decoded to 16 bits

  int32_t MusicStreamSource = 0;  // 0 idle, 1 music archive, 2 animation file
  std::string Name;               // entry name of the stream, for the trace
  std::FILE* File = nullptr;      // the stream's own read handle
  uint16_t Channels = 0;
  int32_t Rate = 0;
  uint32_t QuarterBytes = 0;  // decoded bytes of one second; the buffer holds four
  int64_t EndPosition = 0;    // file offsets
  int64_t LoopPosition = 0;
  int64_t ReadPosition = 0;
  int16_t LoopSumA = 0, LoopSumB = 0;
  int16_t SumA = 0, SumB = 0;
  int NextQuarter = 0;
  WaveFormat Format;
  Bytes Coded;                   // allocated by InitSound
  std::vector<int16_t> Decoded;  // allocated by InitSound

  void CloseFile();
};

class SoundSystem {
 public:
  explicit SoundSystem(AudioDevice& device, SoundClock clock = SoundClock::FromPlatform());
  ~SoundSystem();
  SoundSystem(const SoundSystem&) = delete;
  SoundSystem& operator=(const SoundSystem&) = delete;

  AudioDevice& Device() { return device_; }
  Mixer& Mix() { return mixer_; }
  MusicStream& Music() { return music_; }
  const SoundClock& Clock() const { return clock_; }

 private:
  AudioDevice& device_;
  SoundClock clock_;
  Mixer mixer_;
  MusicStream music_;
};

}  // namespace hotaru
