/*
 * Connects the game state to the sound system. InitSound opens the device at the primary format
 * and allocates the music buffers. StartChannel is the route from here into the mixer: it picks
 * the looping flag, volume and streaming flag for each channel. Named sounds are looked up in the
 * archives, read and sent by kind either to the RIFF wave path (PCM played directly, other codings
 * decoded first) or to the WADY decoder. Calls that play or stop a channel reach the mixer only
 * when Active finds sound available, which only a successful InitSound sets.
 */
#include "audio/sound.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "audio/sound_system.h"
#include "audio/wave_file.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "platform/platform.h"
#include "resources/archive.h"
#include "resources/archive_lookup.h"
#include "shell/game_state.h"

namespace hotaru {

SoundClock SoundClock::FromPlatform() {
  SoundClock clock;
  // Each hook calls into the platform at the moment it is used.
  clock.Ticks = [] { return ThePlatform().Ticks(); };
  clock.Sleep = [](uint32_t ms) { ThePlatform().Sleep(ms); };
  clock.ProcessMessages = [] { ThePlatform().ProcessMessages(); };
  return clock;
}

// Sleeps to the next period boundary after start_ and returns the periods passed, at least 1. With
// period 10, start_ 0 and 23 ticks elapsed, n is 3: it sleeps 7, moves start_ to 30 and returns 3.
// Callers that count periods advance by the periods they missed. Unsigned subtraction keeps
// elapsed right across a tick wraparound.
int FrameClock::WaitFrame(uint32_t period) {
  if (clock_.ProcessMessages) clock_.ProcessMessages();
  uint32_t elapsed = clock_.Ticks() - start_;
  uint32_t n = elapsed < period ? 1 : elapsed / period + 1;
  clock_.Sleep(period * n - elapsed);
  start_ += period * n;
  return int(n);
}

void MusicStream::CloseFile() {
  if (File) std::fclose(File);
  // Nulling File means a second call does nothing.
  File = nullptr;
}

SoundSystem::SoundSystem(AudioDevice& device, SoundClock clock)
    : device_(device), clock_(std::move(clock)) {}

SoundSystem::~SoundSystem() {
  // The device's callback reads the mixer: stop it before the mixer goes.
  if (device_.IsOpen()) device_.Close();
  music_.CloseFile();
}

namespace {

// Count is not a real channel; it and any other value give "?".
const char* ChannelTraceName(SoundChannel channel) {
  switch (channel) {
    case SoundChannel::Voice:
      return "voice";
    case SoundChannel::Effect:
      return "effect";
    case SoundChannel::LoopEffect:
      return "loop";
    case SoundChannel::Music:
      return "music";
    case SoundChannel::AnimSound:
      return "anim";
    case SoundChannel::Count:
      break;
  }
  return "?";
}

SoundSystem* Active(GameState& state) {
  return state.Sound.SoundAvailable ? state.Services.Sound : nullptr;
}

// Effect, LoopEffect and AnimSound all take the effect volume.
int32_t ChannelVolume(const GameState& state, SoundChannel channel) {
  switch (channel) {
    case SoundChannel::Voice:
      return state.Sound.VoiceVolume;
    case SoundChannel::Music:
      return state.Sound.MusicVolume;
    default:
      return state.Sound.EffectVolume;
  }
}

// Traces only when the channel held a buffer, so stopping an empty channel leaves no stop event.
void ReleaseTraced(GameState& state, SoundChannel channel, std::string_view sjisName = {}) {
  SoundSystem* sound = Active(state);
  if (!sound || !sound->Mix().Holds(channel)) return;
  sound->Mix().Release(channel);
  TraceEvent(state.Services.Trace, "sound",
             {{"channel", ChannelTraceName(channel)},
              {"name", sjis::ToUtf8Lossy(sjisName)},
              {"action", "stop"}});
}

// Shift-JIS aware cut to at most maxBytes bytes, never splitting a double-byte character.
std::string CutName(std::string_view name, size_t maxBytes) {
  size_t pos = 0;
  while (pos < name.size()) {
    size_t len = sjis::CharLength(name, pos);
    // With a limit of 5 and a name of two single-byte characters followed by two double-byte ones,
    // the cut comes after 4 bytes, because the second double-byte character would end at 6.
    if (pos + len > maxBytes) break;
    pos += len;
  }
  return std::string(name.substr(0, pos));
}

void PlayWaveFile(GameState& state, ByteView block, std::string_view name) {
  std::string error;
  std::optional<RiffWave> wave = ParseRiffWave(block, &error);
  if (!wave) {
    TraceEvent(state.Services.Trace, "sound",
               {{"channel", "voice"},
                {"name", sjis::ToUtf8Lossy(name)},
                {"action", "skip"},
                {"reason", error}});
    return;
  }
  ByteView data = block.subspan(wave->DataOffset, wave->DataSize);
  // Format tag 1 is plain PCM; 8- and 16-bit samples go to the mixer in their own format.
  if (wave->Format.FormatTag == 1 &&
      (wave->Format.BitsPerSample == 8 || wave->Format.BitsPerSample == 16)) {
    StartChannel(state, SoundChannel::Voice, wave->Format, data, false);
    return;
  }
  // Another coding, or PCM of a width no sound buffer takes (24 or 32 bits): decode it to 16-bit
  // PCM at its own rate and channel count, as the codec manager's suggestion would, keeping the
  // first two channels of a file with more.
  std::optional<DecodedWave> decoded = DecodeWaveFile(block, &error);
  if (!decoded) {
    TraceEvent(state.Services.Trace, "sound",
               {{"channel", "voice"},
                {"name", sjis::ToUtf8Lossy(name)},
                {"action", "skip"},
                {"reason", "wave format " + WaveFormatTagName(wave->Format.FormatTag) +
                               " cannot be decoded: " + error}});
    return;
  }
  const int channels = std::min(decoded->Channels, 2);
  // Size is frames × kept channels × 2 bytes: 1000 samples in 4 channels make 250 frames, kept as
  // 2 channels, so 1000 bytes.
  Bytes bytes(decoded->Samples.size() / size_t(decoded->Channels) * size_t(channels) * 2);
  // f walks source frames and o walks output bytes; each frame keeps only its first channels
  // samples.
  for (size_t f = 0, o = 0; o < bytes.size(); ++f) {
    for (int c = 0; c < channels; ++c, o += 2) {
      WriteU16(&bytes[o], uint16_t(decoded->Samples[f * size_t(decoded->Channels) + size_t(c)]));
    }
  }
  StartChannel(state, SoundChannel::Voice, WaveFormat::Pcm16(channels, decoded->Rate), bytes,
               false);
}

}  // namespace

// Vol1 goes to voice, Vol2 to effects and Vol3 to music.
void TakeVolumeSettings(GameState& state) {
  state.Sound.VoiceVolume = state.Settings.Vol1;
  state.Sound.EffectVolume = state.Settings.Vol2;
  state.Sound.MusicVolume = state.Settings.Vol3;
}

bool InitSound(GameState& state) {
  SoundSystem* sound = state.Services.Sound;
  // Cleared first, so any early return leaves sound off. The volumes are still taken from the
  // settings when there is no sound system.
  state.Sound.SoundAvailable = false;
  TakeVolumeSettings(state);
  if (!sound) return false;
  const AudioFormat primary{22050, 2};
  sound->Mix().SetOutputFormat(primary);
  if (!sound->Device().Open(primary, &sound->Mix())) {
    sound->Mix().ReleaseAll();
    return false;
  }
  // The device may open with a format other than the one asked for; the mixer then takes the
  // device's format.
  sound->Mix().SetOutputFormat(sound->Device().Format());
  state.Sound.MasterVolume = sound->Mix().MasterVolume();
  state.Sound.SoundAvailable = true;
  DeltaTable();
  MusicStream& music = sound->Music();
  // The music work buffers are allocated here, once, before any stream can start.
  music.Coded.assign(MusicStream::kCodedBytes, 0);
  music.Decoded.assign(MusicStream::kDecodedBytes / 2, 0);
  music.MusicStreamSource = 0;
  return true;
}

void ShutdownSound(GameState& state) {
  SoundSystem* sound = state.Services.Sound;
  if (!sound) return;
  sound->Music().CloseFile();
  sound->Music().MusicStreamSource = 0;
  // The device is closed before the buffers are released, so its callback is no longer reading the
  // mixer.
  if (sound->Device().IsOpen()) sound->Device().Close();
  sound->Mix().ReleaseAll();
  state.Sound.SoundAvailable = false;
}

bool StartChannel(GameState& state, SoundChannel channel, const WaveFormat& format, ByteView pcm,
                  bool looping) {
  SoundSystem* sound = Active(state);
  if (!sound) return false;
  // Looping applies only on LoopEffect and Music, so a looping request on Effect plays once. Only
  // Music gets a streaming buffer that can be rewritten with Write.
  bool loops = looping && (channel == SoundChannel::LoopEffect || channel == SoundChannel::Music);
  bool started = sound->Mix().Start(channel, format, pcm, loops, ChannelVolume(state, channel),
                                    channel == SoundChannel::Music);
  if (!started) {
    TraceEvent(state.Services.Trace, "sound",
               {{"channel", ChannelTraceName(channel)},
                {"action", "skip"},
                {"reason", "format not playable: tag " + std::to_string(format.FormatTag) + ", " +
                               std::to_string(format.Channels) + " ch, " +
                               std::to_string(format.BitsPerSample) + " bits, " +
                               std::to_string(format.SamplesPerSec) + " Hz"}});
  }
  return started;
}

// AnimSound is not set here and keeps the volume it started with.
void ApplyVolumes(GameState& state) {
  SoundSystem* sound = Active(state);
  if (!sound) return;
  Mixer& mixer = sound->Mix();
  mixer.SetMasterVolume(state.Sound.MasterVolume);
  mixer.SetVolume(SoundChannel::Voice, state.Sound.VoiceVolume);
  mixer.SetVolume(SoundChannel::Effect, state.Sound.EffectVolume);
  mixer.SetVolume(SoundChannel::LoopEffect, state.Sound.EffectVolume);
  mixer.SetVolume(SoundChannel::Music, state.Sound.MusicVolume);
}

bool IsVoicePlaying(GameState& state) {
  SoundSystem* sound = Active(state);
  return sound && sound->Mix().IsPlaying(SoundChannel::Voice);
}

void StopVoice(GameState& state) {
  ReleaseTraced(state, SoundChannel::Voice);
}

void StopLoopEffect(GameState& state) {
  if (!Active(state)) return;
  // A moved-from string is left in an unspecified state, so it is cleared to be surely empty.
  std::string name = std::move(state.Sound.LoopEffectName);
  state.Sound.LoopEffectName.clear();
  ReleaseTraced(state, SoundChannel::LoopEffect, name);
}

void StopAnimSound(GameState& state) {
  ReleaseTraced(state, SoundChannel::AnimSound);
}

void PlayWadyOneShot(GameState& state, SoundChannel channel, ByteView entry, bool looping,
                     std::string_view name) {
  std::string error;
  WadyHeader header;
  // The decoder fills header, whose Format describes the returned PCM.
  std::optional<Bytes> pcm = DecodeWadyEntry(entry, &header, &error);
  if (!pcm) {
    TraceEvent(state.Services.Trace, "sound",
               {{"channel", ChannelTraceName(channel)},
                {"name", sjis::ToUtf8Lossy(name)},
                {"action", "skip"},
                {"reason", error}});
    return;
  }
  StartChannel(state, channel, header.Format, *pcm, looping);
}

// Returns 1 only when the name is not found; a found sound returns 0 even when there is no sound
// system or reading or playing fails.
int PlayNamedSound(GameState& state, std::string_view name) {
  std::optional<SoundRef> found = FindSound(state.Archives, name);
  if (!found) return 1;
  if (!Active(state)) return 0;  // found, but there is no sound to play it on
  SoundChannel channel = SoundChannel::Voice;
  // Wave files and compressed voices share the voice channel, which PlayWaveFile also always uses.
  switch (found->kind) {
    case SoundKind::WaveFile:
    case SoundKind::CompressedVoice:
      channel = SoundChannel::Voice;
      break;
    case SoundKind::CompressedEffect:
      channel = SoundChannel::Effect;
      break;
    case SoundKind::LoopingEffect:
      channel = SoundChannel::LoopEffect;
      // The name is stored before the entry is read, so StopLoopEffect can trace it later.
      state.Sound.LoopEffectName = CutName(name, kLoopEffectNameMax);
      break;
  }
  const ArchiveIndex& index = state.Archives[found->where.archive];
  std::optional<Bytes> block = ReadEntry(index, found->where.entry);
  if (!block) {
    TraceEvent(state.Services.Trace, "sound",
               {{"channel", ChannelTraceName(channel)},
                {"name", sjis::ToUtf8Lossy(name)},
                {"action", "skip"},
                {"reason", "cannot read " + index.Path}});
    return 0;
  }
  TraceEvent(state.Services.Trace, "sound",
             {{"channel", ChannelTraceName(channel)},
              {"name", sjis::ToUtf8Lossy(name)},
              {"action", "start"}});
  if (found->kind == SoundKind::WaveFile) {
    PlayWaveFile(state, *block, name);
  } else {
    PlayWadyOneShot(state, channel, *block, channel == SoundChannel::LoopEffect, name);
  }
  return 0;
}

void PlayTextSound(GameState& state, std::string_view name) {
  // Plays nothing without a sound device, or when the Wave setting or SkipState is nonzero.
  if (!state.SoundDevicePresent || state.Settings.Wave != 0 || state.SkipState != 0) return;
  PlayNamedSound(state, name);
}

bool SoundExists(GameState& state, std::string_view name) {
  // A lookup only: it answers even when no sound system is available.
  return FindSound(state.Archives, name).has_value();
}

}  // namespace hotaru
