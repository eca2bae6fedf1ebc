#include "platform/headless/null_audio.h"

namespace hotaru {

bool NullAudioDevice::Open(const AudioFormat& wanted, AudioSource* source) {
  format_ = wanted;
  source_ = source;
  return true;
}

void NullAudioDevice::Close() { source_ = nullptr; }

void NullAudioDevice::Advance(uint32_t) {}

void NullAudioDevice::SetCaptureFile(const std::string&) {}

}  // namespace hotaru
