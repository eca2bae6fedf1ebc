#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace hotaru {
namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceAlsaErrors() {
  // ALSA reports every failed step of its configuration on stderr (eight lines on a machine
  // without a sound card) before SDL learns that no device opens. Its error handler is one per
  // process: set a quiet one in the library SDL is about to load, and keep that library loaded
  // so that SDL gets the same one. Without ALSA there is nothing to silence.
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&IgnoreAlsaError);
  }
}

SdlAudioDevice::~SdlAudioDevice() {
  Close();
}

bool SdlAudioDevice::Open(const AudioFormat& wanted, AudioSource* source) {
  Close();
  if (!source) return false;
  SilenceAlsaErrors();
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      ReportSilence();
      return false;
    }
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
    ReportSilence();
    return false;
  }
  format_ = wanted;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudioDevice::ReportSilence() {
  // The game goes on without sound, as it would without a sound card; the player is told once.
  if (reportedSilence_) return;
  reportedSilence_ = true;
  std::fprintf(stderr, "hotaru: no sound device: playing silently\n");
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
