// Placeholder until the sound output exists: the game runs silently.
#include "audio/sound.h"

#include "shell/game_state.h"

namespace hotaru {

bool InitSound(GameState& state) {
  state.Sound.SoundAvailable = false;
  return false;
}
void ShutdownSound(GameState&) {}
void PumpMusic(GameState&) {}
bool IsVoicePlaying(GameState&) { return false; }
void StopVoice(GameState&) {}
void StopMusic(GameState&) {}

}  // namespace hotaru
