// The sound subsystem as the rest of the engine calls it: output channels and volumes, voices
// and effects found by name in the sound archives, and streamed music. Every operation but
// InitSound does nothing while SoundAvailable is false (no device, or no SoundSystem wired).
// Names are Shift-JIS, matched upper-cased.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "audio/mixer.h"
#include "audio/wady.h"
#include "common/bytes.h"

namespace hotaru {

struct GameState;

// --- Output ------------------------------------------------------------------------------------
// Takes the voice, effect and music volumes from the settings read at start-up (Vol1 to Vol3).
void TakeVolumeSettings(GameState& state);
// Takes the volume settings, opens the output device at 22,050 frames a second, two channels,
// 16 bits, takes the master volume, and prepares the music work buffers. Failure leaves
// SoundAvailable false for the run.
bool InitSound(GameState& state);
// Stops everything and closes the device.
void ShutdownSound(GameState& state);
// Puts PCM on a channel (replacing what it held) with the channel's volume; looping only on the
// looping-effect and music channels. False when the sound could not be started (silently).
bool StartChannel(GameState& state, SoundChannel channel, const WaveFormat& format, ByteView pcm,
                  bool looping);
// Pushes MasterVolume, VoiceVolume, EffectVolume and MusicVolume to the mix; the animation
// channel keeps the level it started with.
void ApplyVolumes(GameState& state);
// True while the voice channel holds a sound that has not ended.
bool IsVoicePlaying(GameState& state);
void StopVoice(GameState& state);
// Empties LoopEffectName and stops the looping effect.
void StopLoopEffect(GameState& state);
void StopAnimSound(GameState& state);

// --- Voices and effects --------------------------------------------------------------------------
// Finds the name in mg_wav5 (wave files), mg_wav1..4 (voices), mg_se0..1 (effects) and mg_se2
// (looping effects) and plays the first hit on its channel. 0 when found, 1 when no archive
// holds it; whether the sound really plays is not reported.
int PlayNamedSound(GameState& state, std::string_view name);
// PlayNamedSound only with a sound device present, voices on (setting Wave 0) and no skipping.
void PlayTextSound(GameState& state, std::string_view name);
// True when a voice or effect archive (not the music) holds the name.
bool SoundExists(GameState& state, std::string_view name);
// Plays a whole WADY entry once on a channel (voices, effects, animation sounds).
void PlayWadyOneShot(GameState& state, SoundChannel channel, ByteView entry, bool looping,
                     std::string_view name);

// --- Music ---------------------------------------------------------------------------------------
// Records the track (CurrentMusicTrack, S005) and, with the BGM setting on, starts it (n != 0)
// or stops the music (n == 0).
void SetMusic(GameState& state, int32_t track);
// Starts "M%02d" from mg_bgm.mbl: 0 when started (or at least found), 1 when there is no such
// track, in which case the music that was playing goes on.
int StartMusicTrack(GameState& state, int32_t track);
void StopMusic(GameState& state);
// The refill step, run first on every timer tick.
void PumpMusic(GameState& state);
// Streams the WADY sound at offset of an animation file (entrySize bytes long) as music.
bool StartAnimMusic(GameState& state, const std::string& animPath, uint32_t offset,
                    uint32_t entrySize);
void StopAnimMusic(GameState& state);
// Plays a WADY sound read from an animation entry once on the animation channel.
void PlayAnimSound(GameState& state, ByteView entry);

}  // namespace hotaru
