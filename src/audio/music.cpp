// Streamed music: a looping buffer of four seconds, refilled a second at a time from the timer,
// continuing at the entry's loop point with the decoder sums stored for it.
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "audio/sound_system.h"
#include "common/trace.h"
#include "resources/archive_lookup.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

SoundSystem* Active(GameState& state) {
  return state.Sound.SoundAvailable ? state.Services.Sound : nullptr;
}

void TraceMusic(GameState& state, const std::string& name, const char* action,
                const std::string& reason = {}) {
  nlohmann::json fields = {{"channel", "music"}, {"name", name}, {"action", action}};
  if (!reason.empty()) fields["reason"] = reason;
  TraceEvent(state.Services.Trace, "sound", std::move(fields));
}

// Reads n bytes at the file's current position; what the file lacks reads as zeros (silence
// from the decoder's point of view: a step of 0).
void ReadCoded(std::FILE* file, uint8_t* out, size_t n) {
  size_t got = file ? std::fread(out, 1, n, file) : 0;
  if (got < n) std::memset(out + got, 0, n - got);
}

// Checks a music header against the limits the work buffers and the stream reads rely on.
// Returns the reason for refusing it, or an empty string.
std::string CheckMusicHeader(const WadyHeader& h, uint64_t entrySize) {
  if (h.Channels != 1 && h.Channels != 2) return "channel count " + std::to_string(h.Channels);
  if (h.Rate <= 0 || uint64_t(h.Rate) * h.Channels > 88200) {
    return "rate " + std::to_string(h.Rate) + " too high for the stream buffer";
  }
  const WaveFormat& f = h.Format;
  if (!f.IsPlayablePcm() || f.BitsPerSample != 16 || f.Channels != h.Channels ||
      f.SamplesPerSec != uint32_t(h.Rate)) {
    return "format record does not match the header";
  }
  uint64_t quarter = uint64_t(h.Rate) * 2 * h.Channels;
  if (h.CodedLength < 2 * quarter) return "shorter than four seconds";
  if (kWadyHeaderSize + uint64_t(h.CodedLength) > entrySize) return "data past the entry";
  if (h.CodedLength % h.Channels != 0 || h.LoopStart % h.Channels != 0) {
    return "data or loop start not on a frame";
  }
  if (h.LoopStart > h.CodedLength || h.CodedLength - h.LoopStart < quarter / 2) {
    return "loop part shorter than one second";
  }
  return {};
}

// Decodes frames frames of coded bytes into the decoded work buffer at sample index at.
void DecodeInto(MusicStream& m, const uint8_t* coded, size_t at, size_t frames) {
  DecodeWady(coded, m.Decoded.data() + at, m.SumA, m.SumB, m.Channels, frames);
}

// Steps 6 to 10 of a stream start: the header is read and checked, the file is positioned
// after it.
bool BeginStream(GameState& state, SoundSystem& sound, const WadyHeader& h, int64_t offset) {
  MusicStream& m = sound.Music();
  m.Channels = h.Channels;
  m.Rate = h.Rate;
  m.QuarterBytes = uint32_t(h.Rate) * 2 * h.Channels;
  m.EndPosition = offset + int64_t(kWadyHeaderSize) + h.CodedLength;
  m.LoopPosition = offset + int64_t(kWadyHeaderSize) + h.LoopStart;
  m.LoopSumA = h.LoopSumA;
  m.LoopSumB = h.LoopSumB;
  m.SumA = m.SumB = 0;
  m.Format = h.Format;
  size_t coded = 2 * size_t(m.QuarterBytes);
  ReadCoded(m.File, m.Coded.data(), coded);
  m.ReadPosition = offset + int64_t(kWadyHeaderSize) + int64_t(coded);
  DecodeInto(m, m.Coded.data(), 0, 4 * size_t(m.Rate));
  ByteView pcm(reinterpret_cast<const uint8_t*>(m.Decoded.data()), 4 * size_t(m.QuarterBytes));
  m.NextQuarter = 0;
  return StartChannel(state, SoundChannel::Music, h.Format, pcm, true);
}

// Opens path at offset and reads the stream header; nullopt (file closed) when it is unusable.
std::optional<WadyHeader> OpenStream(GameState& state, MusicStream& m, const std::string& path,
                                     int64_t offset, uint64_t entrySize, const std::string& name) {
  m.File = std::fopen(path.c_str(), "rb");
  if (!m.File) {
    TraceMusic(state, name, "skip", "cannot open " + path);
    return std::nullopt;
  }
  uint8_t header[kWadyHeaderSize];
  if (std::fseek(m.File, long(offset), SEEK_SET) != 0 ||
      std::fread(header, 1, sizeof header, m.File) != sizeof header ||
      !HasWadyMagic(ByteView(header, sizeof header))) {
    m.CloseFile();
    TraceMusic(state, name, "skip", "no WADY header");
    return std::nullopt;
  }
  WadyHeader h = WadyHeader::Read(header);
  std::string problem = CheckMusicHeader(h, entrySize);
  if (!problem.empty()) {
    m.CloseFile();
    TraceMusic(state, name, "skip", problem);
    return std::nullopt;
  }
  return h;
}

void StartMusicStream(GameState& state, SoundSystem& sound, const std::string& path, int64_t offset,
                      uint64_t entrySize, const std::string& name) {
  MusicStream& m = sound.Music();
  Mixer& mixer = sound.Mix();
  FrameClock clock(sound.Clock());
  clock.Start();
  if (mixer.Holds(SoundChannel::Music)) {
    // Lower the old track by up to 7.6 dB over about 190 ms before it is cut.
    for (int i = 1; i < 20;) {
      int32_t volume = state.Sound.MusicVolume - 40 * i;
      if (volume > -10000) mixer.SetVolume(SoundChannel::Music, volume);
      i += clock.WaitFrame(10);
    }
  }
  mixer.Release(SoundChannel::Music);
  m.CloseFile();
  m.MusicStreamSource = 0;
  std::optional<WadyHeader> h = OpenStream(state, m, path, offset, entrySize, name);
  if (!h) return;
  m.MusicStreamSource = 1;
  m.Name = name;
  TraceMusic(state, name, "start");
  BeginStream(state, sound, *h, offset);
}

}  // namespace

void SetMusic(GameState& state, int32_t track) {
  state.Vars.S(CurrentMusicTrack) = track;
  if (state.Settings.BGM != 0) return;
  if (track != 0) {
    StartMusicTrack(state, track);
  } else {
    StopMusic(state);
  }
}

int StartMusicTrack(GameState& state, int32_t track) {
  SoundSystem* sound = Active(state);
  if (!sound) return 1;
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", track);
  const ArchiveIndex& index = state.Archives[Archive::Bgm];
  int entry = FindMusic(state.Archives, track);
  if (entry < 0) {
    TraceMusic(state, name, "skip", "no such track");
    return 1;
  }
  StartMusicStream(state, *sound, index.Path, index.Offsets[size_t(entry)],
                   index.Sizes[size_t(entry)], name);
  return 0;
}

void StopMusic(GameState& state) {
  SoundSystem* sound = Active(state);
  if (!sound) return;
  MusicStream& m = sound->Music();
  if (m.MusicStreamSource == 0) return;
  m.MusicStreamSource = 0;
  sound->Mix().Release(SoundChannel::Music);
  m.CloseFile();
  TraceMusic(state, m.Name, "stop");
}

void PumpMusic(GameState& state) {
  SoundSystem* sound = Active(state);
  if (!sound) return;
  MusicStream& m = sound->Music();
  Mixer& mixer = sound->Mix();
  if (!mixer.Holds(SoundChannel::Music) || m.QuarterBytes == 0 || !m.File) return;
  int playing = int(mixer.PlayPosition(SoundChannel::Music) / m.QuarterBytes) % 4;
  const int64_t h = m.QuarterBytes / 2;  // one second of coded bytes
  const size_t channels = m.Channels;
  while (playing != m.NextQuarter) {
    if (m.MusicStreamSource == 2) std::fseek(m.File, long(m.ReadPosition), SEEK_SET);
    if (m.ReadPosition + h <= m.EndPosition) {
      ReadCoded(m.File, m.Coded.data(), size_t(h));
      DecodeInto(m, m.Coded.data(), 0, size_t(h) / channels);
      m.ReadPosition += h;
    } else {
      // The data ends inside this second: take what is left, then go on at the loop point
      // with the sums recorded for it.
      int64_t r = m.EndPosition - m.ReadPosition;
      if (r > 0) {
        ReadCoded(m.File, m.Coded.data(), size_t(r));
        DecodeInto(m, m.Coded.data(), 0, size_t(r) / channels);
      } else {
        r = 0;
      }
      m.SumA = m.LoopSumA;
      m.SumB = m.LoopSumB;
      std::fseek(m.File, long(m.LoopPosition), SEEK_SET);
      ReadCoded(m.File, m.Coded.data(), size_t(h - r));
      DecodeInto(m, m.Coded.data(), size_t(r), size_t(h - r) / channels);
      m.ReadPosition = m.LoopPosition + (h - r);
    }
    mixer.Write(SoundChannel::Music, uint32_t(m.NextQuarter) * m.QuarterBytes,
                reinterpret_cast<const uint8_t*>(m.Decoded.data()), m.QuarterBytes);
    m.NextQuarter = (m.NextQuarter + 1) % 4;
  }
}

bool StartAnimMusic(GameState& state, const std::string& animPath, uint32_t offset,
                    uint32_t entrySize) {
  SoundSystem* sound = Active(state);
  if (!sound) return false;
  MusicStream& m = sound->Music();
  if (m.MusicStreamSource == 1) StopMusic(state);
  sound->Mix().Release(SoundChannel::Music);
  m.CloseFile();
  m.MusicStreamSource = 0;
  std::optional<WadyHeader> h = OpenStream(state, m, animPath, offset, entrySize, "anim");
  if (!h) return false;
  m.MusicStreamSource = 2;
  m.Name = "anim";
  TraceMusic(state, "anim", "start");
  return BeginStream(state, *sound, *h, offset);
}

void StopAnimMusic(GameState& state) {
  SoundSystem* sound = Active(state);
  if (!sound) return;
  sound->Music().MusicStreamSource = 0;
  sound->Mix().Release(SoundChannel::Music);
  sound->Music().CloseFile();
}

void PlayAnimSound(GameState& state, ByteView entry) {
  if (!Active(state)) return;
  PlayWadyOneShot(state, SoundChannel::AnimSound, entry, false, "anim");
}

}  // namespace hotaru
