// The headless audio device: no sound card. It pulls frames from the mixer as the (virtual)
// clock advances, so what a player would hear is computed exactly and repeatably, and can be
// written to a WAV file (--audio-out).
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio_device.h"

namespace hotaru {

class NullAudioDevice : public AudioDevice {
 public:
  bool Open(const AudioFormat& wanted, AudioSource* source) override;
  void Close() override;
  bool IsOpen() const override { return source_ != nullptr; }
  AudioFormat Format() const override { return format_; }
  void Lock() override {}
  void Unlock() override {}

  // Called by the headless clock: renders the frames that ms milliseconds of play consume.
  void Advance(uint32_t ms);
  // Everything rendered from now on is also written to this WAV file.
  void SetCaptureFile(const std::string& path);

 private:
  AudioSource* source_ = nullptr;
  AudioFormat format_;
};

}  // namespace hotaru
