// The sound card through SDL: a device opened at the mixer's format (SDL converts to what the
// hardware takes), whose callback pulls frames from the AudioSource on SDL's audio thread.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"

namespace hotaru {

// Quietens the messages the ALSA library prints on its own when it finds no sound card; called
// before SDL's audio starts. Once per process.
void SilenceAlsaErrors();

// When no device opens, says so once on stderr ("no sound device: playing silently").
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
  void ReportSilence();

  uint32_t device_ = 0;
  AudioSource* source_ = nullptr;
  AudioFormat format_;
  bool initialisedSubsystem_ = false;
  bool reportedSilence_ = false;
};

}  // namespace hotaru
