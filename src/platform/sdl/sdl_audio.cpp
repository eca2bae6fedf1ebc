#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstring>

namespace hotaru {

SdlAudioDevice::~SdlAudioDevice() {
  Close();
}

bool SdlAudioDevice::Open(const AudioFormat& wanted, AudioSource* source) {
  Close();
  if (!source) return false;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    initialisedSubsystem_ = true;
  }
  SDL_AudioSpec want{};
  want.freq = wanted.rate;
  want.format = AUDIO_S16SYS;
  want.channels = Uint8(wanted.channels);
  want.samples = 512;  // about 23 ms at 22,050 frames a second
  want.callback = &SdlAudioDevice::Callback;
  want.userdata = this;
  source_ = source;
  // No allowed changes: SDL converts our format to the hardware's, so the mixer always produces
  // exactly the format it asked for.
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    source_ = nullptr;
    if (initialisedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialisedSubsystem_ = false;
    return false;
  }
  format_ = wanted;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // waits for a running callback to return
    device_ = 0;
  }
  source_ = nullptr;
  if (initialisedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initialisedSubsystem_ = false;
}

void SdlAudioDevice::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudioDevice::Unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
  auto* device = static_cast<SdlAudioDevice*>(self);
  int frameBytes = 2 * device->format_.channels;
  if (!device->source_ || frameBytes <= 0) {
    std::memset(stream, 0, size_t(length));
    return;
  }
  device->source_->Render(reinterpret_cast<int16_t*>(stream), length / frameBytes);
}

}  // namespace hotaru
