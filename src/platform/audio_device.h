// The audio output device of a backend. The engine's mixer implements AudioSource; the backend
// pulls interleaved signed 16-bit frames from it: on its own audio thread (sdl/) or, headless,
// as the virtual clock advances.
#pragma once

#include <cstdint>

namespace hotaru {

struct AudioFormat {
  int rate = 22050;
  int channels = 2;  // 16-bit signed samples, interleaved
};

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Fills frames x channels samples. Runs on the audio thread: must not block for long.
  virtual void Render(int16_t* out, int frames) = 0;
  // Moves on by frames as Render would, for a device that plays to nobody: what can be asked of
  // the source afterwards (which sounds still play, where) is as after rendering them, but
  // nothing is mixed, so days of silence cost nothing.
  virtual void Skip(uint64_t frames) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens the device; false when there is none. The source must outlive the device or Close.
  virtual bool Open(const AudioFormat& wanted, AudioSource* source) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The format actually obtained.
  virtual AudioFormat Format() const = 0;
  // Blocks the audio thread out while the game thread changes what the source reads.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

}  // namespace hotaru
