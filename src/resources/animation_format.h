// The animation entries of mg_anim.mbl as bytes: the header, the five frame tables, and building
// whole entries (for the tools and tests).
//
// Layout (little-endian, offsets from the entry's start):
//   0  s32 frame count N          16 s32 sound field: 0 none, 1..3,999,999 a one-shot sound of
//   4  s32 frame period (ms)             that many bytes, 4,000,000 or more streamed music
//   8  u32 not used by the player  20 u32 offset of the sound (a WADY entry)
//   12 u32 not used by the player
//   24       N x s16 frame kind: 0 key frame, 1 partial frame, 2 catch-up marker
//   24 + 2N  N x s16 x offset        24 + 6N  N x u32 data offset
//   24 + 4N  N x s16 y offset        24 + 10N N x s32 data size (the tables end at 24 + 14N)
// then the sound and the frame data (each a JPEG file), where the header and tables point.
//
// Hostile entries: an animation without frames, with tables past the entry, or with a period
// outside 1..kMaxAnimationPeriodMs is refused whole. A frame of an unknown kind, or a key or
// partial frame whose data is empty or runs past the entry, is kept in the table (frame numbers
// keep their meaning for the clock) but marked unusable: the player passes over it. A sound that
// runs past the entry is dropped. Each of these gives a problem line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.h"

namespace hotaru {

constexpr size_t kAnimationHeaderSize = 24;
constexpr size_t kAnimationTableBytesPerFrame = 14;
constexpr int32_t kAnimationStreamedSound = 4'000'000;
// The longest frame period played: a minute a frame.
constexpr int32_t kMaxAnimationPeriodMs = 60'000;
// Problem lines listed one by one before the rest are counted in one line.
constexpr size_t kAnimationProblemLines = 16;

enum class AnimationFrameKind : int16_t { Key = 0, Partial = 1, CatchUp = 2 };
enum class AnimationSound { None, OneShot, Streamed };

struct AnimationFrame {
  int16_t Kind = 0;  // as stored
  int16_t X = 0, Y = 0;
  uint32_t Offset = 0;
  int32_t Size = 0;  // as stored
  // A catch-up marker, or a key or partial frame whose data lies inside the entry.
  bool Usable = false;

  bool Is(AnimationFrameKind kind) const { return Kind == int16_t(kind); }
};

struct AnimationHeader {
  int32_t FrameCount = 0;
  int32_t PeriodMs = 0;
  uint32_t Unused8 = 0, Unused12 = 0;  // bytes 8 to 15: kept for the tools, never read by play
  int32_t SoundField = 0;
  uint32_t SoundOffset = 0;

  // What the sound field announces (before any check against the entry).
  AnimationSound SoundKind() const;
};

struct ParsedAnimation {
  AnimationHeader Header;
  std::vector<AnimationFrame> Frames;           // N entries when the animation was accepted
  AnimationSound Sound = AnimationSound::None;  // None also when the sound was dropped
  uint32_t SoundBytes = 0;  // one-shot: the field; streamed: the bytes from the offset to the end
  std::vector<std::string> Problems;  // skipped frames, a dropped sound
  std::string Error;                  // non-empty: refused whole, nothing plays
  bool ok() const { return Error.empty(); }
};

// Bytes of header and tables that the first kAnimationHeaderSize bytes announce; nullopt when
// fewer bytes are given or the frame count is negative. Untrusted: compare it with the entry size
// before reading that much.
std::optional<uint64_t> AnimationTablesEnd(ByteView head);

// Parses an entry from its first bytes (at least the header and the tables; more is ignored)
// and the size of the whole entry.
ParsedAnimation ParseAnimation(ByteView head, uint64_t entrySize);

// The frames a catch-up marker redraws after `dropped` frames were skipped before frame f: the
// usable key frames among f - dropped .. f - 1 after the last partial frame there, oldest first
// (so that the newest key frame ends on top).
std::vector<int> CatchUpFrames(const std::vector<AnimationFrame>& frames, int f, int dropped);

// The frames that build the picture of frame `last`: the nearest usable key frame at or before
// it, then the usable partial frames after that up to `last`. Empty when no key frame precedes.
std::vector<int> FramesToShow(const std::vector<AnimationFrame>& frames, int last);

// One step of the animation clock. `late` is the time since frame f was due (now - (start +
// f x period)). More than a period late: the frames due meanwhile are dropped and the clock
// sleeps to the next period; otherwise it sleeps the rest of this frame's period.
struct AnimationClockStep {
  int Advance = 1;  // frames to move on
  int Dropped = 0;  // frames skipped
  uint32_t SleepMs = 0;
};
AnimationClockStep StepAnimationClock(int64_t lateMs, int32_t periodMs);

// --- Building ------------------------------------------------------------------------------------
struct AnimationSourceFrame {
  AnimationFrameKind Kind = AnimationFrameKind::Key;
  int16_t X = 0, Y = 0;
  Bytes Data;  // the JPEG file; empty for catch-up markers
};

struct AnimationSource {
  int32_t PeriodMs = 100;
  std::vector<AnimationSourceFrame> Frames;
  AnimationSound Sound = AnimationSound::None;
  Bytes SoundEntry;  // a WADY entry
};

struct BuiltAnimation {
  Bytes Entry;
  std::string Error;  // non-empty: nothing was built
  bool ok() const { return Error.empty(); }
};

// Builds an entry: header (bytes 8 to 15 zero), tables, the sound, then the frames in order.
// Refuses what the player would refuse: no frames, a period outside 1..kMaxAnimationPeriodMs,
// a key or partial frame without data, a catch-up marker with data, a one-shot sound of
// kAnimationStreamedSound bytes or more, a sound kind without sound bytes, an entry past 2 GiB.
BuiltAnimation BuildAnimation(const AnimationSource& source);

}  // namespace hotaru
