// The headless audio device: no sound card. It pulls frames from the mixer as the (virtual)
// clock advances, so what a player would hear is computed exactly and repeatably, and can be
// written to a WAV file (--audio-out).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace hotaru {

class NullAudioDevice : public AudioDevice {
 public:
  NullAudioDevice() = default;
  ~NullAudioDevice() override;
  NullAudioDevice(const NullAudioDevice&) = delete;
  NullAudioDevice& operator=(const NullAudioDevice&) = delete;

  bool Open(const AudioFormat& wanted, AudioSource* source) override;
  void Close() override;
  bool IsOpen() const override { return source_ != nullptr; }
  AudioFormat Format() const override { return format_; }
  // Rendering happens on the caller's thread inside Advance: nothing to lock out.
  void Lock() override {}
  void Unlock() override {}

  // Called by the headless clock: plays the frames that ms milliseconds consume. Fractions of a
  // frame carry over, so n calls of 1 ms play exactly what one call of n ms does. Only a capture
  // file listens: without one the source skips the frames instead of rendering them.
  void Advance(uint32_t ms);
  // Everything rendered from now on is also written to this WAV file (16-bit PCM at the device
  // format); false when it cannot be created. The header is kept valid after every write.
  bool SetCaptureFile(const std::string& path);

  // Frames played (rendered or skipped) since Open.
  uint64_t FramesRendered() const { return framesRendered_; }

 private:
  void WriteCapture(const int16_t* samples, size_t count);
  void CloseCapture();

  AudioSource* source_ = nullptr;
  AudioFormat format_;
  uint64_t msSinceOpen_ = 0;
  uint64_t framesRendered_ = 0;
  std::vector<int16_t> block_;
  std::FILE* capture_ = nullptr;
  uint64_t captureBytes_ = 0;
};

}  // namespace hotaru
