// Sound state kept in GameState: what the script and save files see of sound. The device, the
// channels and the music stream live in the audio unit itself.
#pragma once

#include <cstdint>
#include <string>

namespace hotaru {

// LoopEffectName holds at most this many bytes (save files keep it in 30 with the terminator).
constexpr size_t kLoopEffectNameMax = 29;

struct SoundState {
  bool SoundAvailable = false;
  int32_t MasterVolume = 0;
  int32_t VoiceVolume = 0;
  int32_t EffectVolume = 0;
  int32_t MusicVolume = -700;
  std::string LoopEffectName;  // in the caller's letter case; at most 29 bytes
  std::string LastVoice;
};

}  // namespace hotaru
