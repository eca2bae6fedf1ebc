// The sound card through SDL: a device opened at the mixer's format (SDL converts to what the
// hardware takes), whose callback pulls frames from the AudioSource on SDL's audio thread.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"

namespace hotaru {

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice() = default;
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  bool Open(const AudioFormat& wanted, AudioSource* source) override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  AudioFormat Format() const override { return format_; }
  void Lock() override;
  void Unlock() override;

 private:
  static void Callback(void* self, uint8_t* stream, int length);

  uint32_t device_ = 0;
  AudioSource* source_ = nullptr;
  AudioFormat format_;
  bool initialisedSubsystem_ = false;
};

}  // namespace hotaru
