/*
 * Reads and writes animation entries. ParseAnimation checks the header and the five column-wise
 * frame tables against the entry size. It either refuses the entry whole or marks single frames
 * unusable, and it collects problem lines. CatchUpFrames and FramesToShow pick frame indices from
 * the parsed frames by kind and Usable, and StepAnimationClock turns lateness into frames to
 * advance, frames to drop and a sleep. BuildAnimation writes the same layout: header and zeroed
 * tables first, then the sound, then the frame data, and finally fills the tables with the offsets
 * found while appending.
 */
#include "resources/animation_format.h"

#include <algorithm>

namespace hotaru {
namespace {

// The largest value an s32 holds; frame sizes are read back with ReadS32, so keeping the whole
// entry at or below this keeps every stored size positive.
constexpr uint64_t kMaxBuiltEntry = 0x7FFFFFFF;

// Counts every problem but stores only the first kAnimationProblemLines; ParseAnimation adds one
// summary line for the rest, so 20 bad frames give 16 lines and then "... and 4 more frame
// problems".
void AddProblem(ParsedAnimation& parsed, size_t& count, std::string line) {
  if (count++ < kAnimationProblemLines) parsed.Problems.push_back(std::move(line));
}

}  // namespace

AnimationSound AnimationHeader::SoundKind() const {
  // Zero means no sound; any other value below kAnimationStreamedSound, negative ones included, is
  // announced as one-shot, and ParseAnimation then drops the negative ones.
  if (SoundField == 0) return AnimationSound::None;
  return SoundField >= kAnimationStreamedSound ? AnimationSound::Streamed : AnimationSound::OneShot;
}

std::optional<uint64_t> AnimationTablesEnd(ByteView head) {
  if (head.size() < kAnimationHeaderSize) return std::nullopt;
  const int32_t count = ReadS32(head.data());
  if (count < 0) return std::nullopt;
  // Header plus 14 bytes per frame, computed in uint64 so that any non-negative s32 count fits;
  // for example, 3 frames end the tables at 24 + 42 = 66.
  return kAnimationHeaderSize + uint64_t(count) * kAnimationTableBytesPerFrame;
}

ParsedAnimation ParseAnimation(ByteView head, uint64_t entrySize) {
  ParsedAnimation parsed;
  // Both the bytes given and the declared entry must hold the header before any field is read.
  if (head.size() < kAnimationHeaderSize || entrySize < kAnimationHeaderSize) {
    parsed.Error = "shorter than the 24-byte header";
    return parsed;
  }
  const uint8_t* p = head.data();
  AnimationHeader& h = parsed.Header;
  h.FrameCount = ReadS32(p);
  h.PeriodMs = ReadS32(p + 4);
  h.Unused8 = ReadU32(p + 8);
  h.Unused12 = ReadU32(p + 12);
  h.SoundField = ReadS32(p + 16);
  h.SoundOffset = ReadU32(p + 20);

  if (h.FrameCount <= 0) {
    parsed.Error = "frame count " + std::to_string(h.FrameCount);
    return parsed;
  }
  // Cannot be nullopt here: head holds the header and FrameCount was just found positive.
  const uint64_t tablesEnd = *AnimationTablesEnd(head);
  if (tablesEnd > entrySize) {
    parsed.Error = std::to_string(h.FrameCount) + " frames: the tables run past the entry";
    return parsed;
  }
  // The entry is large enough, but the caller passed fewer bytes than the tables need, so reading
  // on would leave head.
  if (tablesEnd > head.size()) {
    parsed.Error = "the tables were not read whole";
    return parsed;
  }
  if (h.PeriodMs <= 0 || h.PeriodMs > kMaxAnimationPeriodMs) {
    parsed.Error = "frame period " + std::to_string(h.PeriodMs) + " ms";
    return parsed;
  }

  // The tables are stored column by column: with 3 frames the kinds start at 24, x at 30, y at 36,
  // offsets at 42 and sizes at 54.
  const size_t n = size_t(h.FrameCount);
  const uint8_t* kinds = p + kAnimationHeaderSize;
  const uint8_t* xs = kinds + 2 * n;
  const uint8_t* ys = kinds + 4 * n;
  const uint8_t* offsets = kinds + 6 * n;
  const uint8_t* sizes = kinds + 10 * n;
  // Every frame gets a slot, even a bad one, so frame numbers stay aligned with the clock.
  parsed.Frames.resize(n);
  size_t problems = 0;
  for (size_t i = 0; i < n; ++i) {
    AnimationFrame& f = parsed.Frames[i];
    f.Kind = ReadS16(kinds + 2 * i);
    f.X = ReadS16(xs + 2 * i);
    f.Y = ReadS16(ys + 2 * i);
    f.Offset = ReadU32(offsets + 4 * i);
    f.Size = ReadS32(sizes + 4 * i);
    const std::string at = "frame " + std::to_string(i) + ": ";
    // Catch-up markers carry no data, so their offset and size are not checked.
    if (f.Is(AnimationFrameKind::CatchUp)) {
      f.Usable = true;
    } else if (!f.Is(AnimationFrameKind::Key) && !f.Is(AnimationFrameKind::Partial)) {
      AddProblem(parsed, problems, at + "unknown kind " + std::to_string(f.Kind));
    } else if (f.Size <= 0) {
      AddProblem(parsed, problems, at + "data size " + std::to_string(f.Size));
    } else if (uint64_t(f.Offset) + uint64_t(f.Size) > entrySize) {
      AddProblem(parsed, problems, at + "data past the entry");
    } else {
      f.Usable = true;
    }
  }
  if (problems > kAnimationProblemLines) {
    parsed.Problems.push_back("... and " + std::to_string(problems - kAnimationProblemLines) +
                              " more frame problems");
  }

  // The announced kind is checked against the entry here; a failing sound leaves Sound at None
  // with a problem line, while the animation itself stays accepted.
  switch (h.SoundKind()) {
    case AnimationSound::None:
      break;
    case AnimationSound::OneShot:
      if (h.SoundField < 0) {
        parsed.Problems.push_back("sound field " + std::to_string(h.SoundField) + ": no sound");
      } else if (uint64_t(h.SoundOffset) + uint64_t(h.SoundField) > entrySize) {
        parsed.Problems.push_back("sound past the entry: no sound");
      } else {
        parsed.Sound = AnimationSound::OneShot;
        parsed.SoundBytes = uint32_t(h.SoundField);
      }
      break;
    case AnimationSound::Streamed:
      // A streamed sound has no stored length: it runs from its offset to the entry's end, so only
      // the offset must lie inside the entry.
      if (uint64_t(h.SoundOffset) >= entrySize) {
        parsed.Problems.push_back("streamed sound past the entry: no sound");
      } else {
        parsed.Sound = AnimationSound::Streamed;
        parsed.SoundBytes = uint32_t(entrySize - h.SoundOffset);
      }
      break;
  }
  return parsed;
}

std::vector<int> CatchUpFrames(const std::vector<AnimationFrame>& frames, int f, int dropped) {
  std::vector<int> keys;
  // The window is clipped at frame 0, and the scan starts no later than the last frame in the
  // table.
  const int first = std::max(0, f - dropped);
  for (int i = std::min(f, int(frames.size())) - 1; i >= first; --i) {
    const AnimationFrame& frame = frames[size_t(i)];
    // Scanning newest to oldest, a partial frame stops the search. For example, with kinds
    // K,P,K,K, f = 4 and dropped = 3, the window is 1..3: frames 3 and 2 are taken, frame 1 stops
    // the scan, and reversing gives [2, 3].
    if (frame.Is(AnimationFrameKind::Partial)) break;
    if (frame.Is(AnimationFrameKind::Key) && frame.Usable) keys.push_back(i);
  }
  std::reverse(keys.begin(), keys.end());
  return keys;
}

std::vector<int> FramesToShow(const std::vector<AnimationFrame>& frames, int last) {
  // A `last` beyond the table is clamped to the final frame; with no frames `last` becomes -1 and
  // the result is empty.
  last = std::min(last, int(frames.size()) - 1);
  // Walks back to the newest usable key frame at or before last, passing over unusable key frames
  // to an older one.
  int key = last;
  while (key >= 0 &&
         !(frames[size_t(key)].Is(AnimationFrameKind::Key) && frames[size_t(key)].Usable))
    --key;
  std::vector<int> out;
  if (key < 0) return out;
  out.push_back(key);
  // Unusable partial frames and catch-up markers between the key frame and last are left out.
  for (int i = key + 1; i <= last; ++i) {
    const AnimationFrame& frame = frames[size_t(i)];
    if (frame.Is(AnimationFrameKind::Partial) && frame.Usable) out.push_back(i);
  }
  return out;
}

AnimationClockStep StepAnimationClock(int64_t lateMs, int32_t periodMs) {
  AnimationClockStep step;
  // A period below 1 is treated as 1 so that the divisions below are never by zero.
  const int64_t period = std::max<int32_t>(periodMs, 1);
  // With a 100 ms period, being 250 ms late drops 2 frames, advances 3 and sleeps 50 ms to the
  // next boundary; being exactly 100 ms late is not more than a period and sleeps 0.
  if (lateMs > period) {
    const int64_t dropped = lateMs / period;
    // Capped so that Advance = Dropped + 1 still fits an int.
    step.Dropped = int(std::min<int64_t>(dropped, 0x7FFFFFFF - 1));
    step.Advance = step.Dropped + 1;
    step.SleepMs = uint32_t(period - lateMs % period);
  } else {
    // Early (a clock that woke before its time): never more than two periods.
    step.SleepMs = uint32_t(std::min<int64_t>(period - lateMs, 2 * period));
  }
  return step;
}

BuiltAnimation BuildAnimation(const AnimationSource& source) {
  BuiltAnimation built;
  const size_t n = source.Frames.size();
  // The comma operator assigns Error and then returns built, as in the other early returns below.
  if (n == 0) return built.Error = "no frames", built;
  if (source.PeriodMs <= 0 || source.PeriodMs > kMaxAnimationPeriodMs) {
    built.Error = "frame period " + std::to_string(source.PeriodMs) + " ms is outside 1.." +
                  std::to_string(kMaxAnimationPeriodMs);
    return built;
  }
  // Markers must be empty and other frames non-empty: the table gets offset 0 for empty data, and
  // ParseAnimation marks key and partial frames whose size is not positive as unusable.
  for (size_t i = 0; i < n; ++i) {
    const AnimationSourceFrame& f = source.Frames[i];
    const bool marker = f.Kind == AnimationFrameKind::CatchUp;
    if (marker && !f.Data.empty()) {
      return built.Error = "frame " + std::to_string(i) + ": a catch-up marker has no data", built;
    }
    if (!marker && f.Data.empty()) {
      return built.Error = "frame " + std::to_string(i) + ": no picture data", built;
    }
  }
  if (source.Sound != AnimationSound::None && source.SoundEntry.empty()) {
    return built.Error = "the sound is empty", built;
  }
  // A one-shot sound's length is stored in the sound field, so a length of kAnimationStreamedSound
  // or more would read back as streamed.
  if (source.Sound == AnimationSound::OneShot &&
      source.SoundEntry.size() >= size_t(kAnimationStreamedSound)) {
    built.Error = "a one-shot sound must be shorter than 4,000,000 bytes (stream it instead)";
    return built;
  }

  // The final size is summed before anything is written, so an oversized entry is refused without
  // building part of it.
  uint64_t total = kAnimationHeaderSize + n * kAnimationTableBytesPerFrame;
  if (source.Sound != AnimationSound::None) total += source.SoundEntry.size();
  for (const AnimationSourceFrame& f : source.Frames) total += f.Data.size();
  if (total > kMaxBuiltEntry) return built.Error = "the entry would pass 2 GiB", built;

  Bytes& out = built.Entry;
  // The tables are reserved as zeros now and filled at the end, once the data offsets are known;
  // bytes 8 to 15 stay zero.
  out.assign(size_t(kAnimationHeaderSize + n * kAnimationTableBytesPerFrame), 0);
  uint8_t* p = out.data();
  WriteU32(p, uint32_t(n));
  WriteU32(p + 4, uint32_t(source.PeriodMs));
  if (source.Sound != AnimationSound::None) {
    const uint32_t field = source.Sound == AnimationSound::Streamed
                               ? uint32_t(kAnimationStreamedSound)
                               : uint32_t(source.SoundEntry.size());
    WriteU32(p + 16, field);
    // The sound starts right after the tables, for example at 24 + 14 x 2 = 52 for two frames; the
    // frames follow it.
    WriteU32(p + 20, uint32_t(out.size()));
    out.insert(out.end(), source.SoundEntry.begin(), source.SoundEntry.end());
    p = out.data();
  }
  std::vector<uint32_t> offsets(n);
  for (size_t i = 0; i < n; ++i) {
    // Each frame's offset is the output size just before its data is appended.
    offsets[i] = uint32_t(out.size());
    out.insert(out.end(), source.Frames[i].Data.begin(), source.Frames[i].Data.end());
  }
  // Appending may reallocate the buffer, so the table pointer is taken again only after all data
  // is in.
  p = out.data() + kAnimationHeaderSize;
  for (size_t i = 0; i < n; ++i) {
    const AnimationSourceFrame& f = source.Frames[i];
    WriteU16(p + 2 * i, uint16_t(f.Kind));
    WriteU16(p + 2 * n + 2 * i, uint16_t(f.X));
    WriteU16(p + 4 * n + 2 * i, uint16_t(f.Y));
    // Markers have no data and get offset 0.
    WriteU32(p + 6 * n + 4 * i, f.Data.empty() ? 0 : offsets[i]);
    WriteU32(p + 10 * n + 4 * i, uint32_t(f.Data.size()));
  }
  return built;
}

}  // namespace hotaru
