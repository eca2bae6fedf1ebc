// The sound subsystem as the rest of the engine calls it.
#pragma once

namespace hotaru {

struct GameState;

// Opens the output device and prepares the channels; failure leaves SoundAvailable false.
bool InitSound(GameState& state);
// Releases the device and everything playing.
void ShutdownSound(GameState& state);
// The music refill step, run first on every timer tick.
void PumpMusic(GameState& state);
// True while the voice channel plays.
bool IsVoicePlaying(GameState& state);
void StopVoice(GameState& state);
void StopMusic(GameState& state);

}  // namespace hotaru
