// Targets of the special screens' data: animation entries, and the roll script, ending list and
// object commands.
#include <algorithm>

#include "modes/ending_scroll/scroll_list.h"
#include "modes/objects/object_command.h"
#include "modes/staff_roll/roll_script.h"
#include "resources/animation_format.h"
#include "resources/picture_codec.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// Views the input bytes as characters without copying them, so the views that the parsers return
// can be checked against the input's own addresses.
std::string_view AsText(ByteView input) {
  return std::string_view(reinterpret_cast<const char*>(input.data()), input.size());
}

// True when part lies within whole by address. An empty part counts as inside, whatever it points
// to. A view into a copy of the text fails this test.
bool Inside(std::string_view part, std::string_view whole) {
  return part.empty() ||
         (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

// Input: one byte (the entry's size beyond the bytes given, in 4 KiB steps), then the entry's
// head.
std::string RunAnimation(ByteView input) {
  // An empty input has no size byte, so there is nothing to parse.
  if (input.empty()) return {};
  const ByteView head = input.subspan(1);
  // For example, 100 head bytes and a first byte of 3 give 100 + 3 * 4096 = 12388, so frames may
  // claim bytes beyond those given.
  const uint64_t entrySize = head.size() + uint64_t(input[0]) * 4096;
  const ParsedAnimation parsed = ParseAnimation(head, entrySize);
  // A refusal is acceptable on its own; it only must not leave frames behind.
  if (!parsed.ok()) {
    if (!parsed.Frames.empty()) return "frames from a refused animation";
    return {};
  }
  const AnimationHeader& h = parsed.Header;
  if (h.FrameCount <= 0 || parsed.Frames.size() != size_t(h.FrameCount))
    return "a frame table of the wrong length";
  if (h.PeriodMs <= 0 || h.PeriodMs > kMaxAnimationPeriodMs) return "a period out of range";
  const uint64_t tablesEnd = *AnimationTablesEnd(head);
  // The tables must end within both the bytes given and the claimed entry size.
  if (tablesEnd > head.size() || tablesEnd > entrySize) return "tables read past the bytes";
  for (const AnimationFrame& f : parsed.Frames) {
    // Unusable frames and catch-up frames are skipped. Each remaining frame must be a key or
    // partial frame lying wholly inside the entry.
    if (!f.Usable || f.Is(AnimationFrameKind::CatchUp)) continue;
    if (!f.Is(AnimationFrameKind::Key) && !f.Is(AnimationFrameKind::Partial))
      return "a usable frame of an unknown kind";
    if (f.Size <= 0 || uint64_t(f.Offset) + uint64_t(f.Size) > entrySize)
      return "a usable frame past the entry";
  }
  if (parsed.Sound == AnimationSound::OneShot &&
      uint64_t(h.SoundOffset) + parsed.SoundBytes > entrySize)
    return "a one-shot sound past the entry";
  if (parsed.Sound == AnimationSound::Streamed && h.SoundOffset >= entrySize)
    return "a streamed sound past the entry";
  if (parsed.Problems.size() > kAnimationProblemLines + 3) return "an unbounded problem list";

  const int n = int(parsed.Frames.size());
  // Samples about eight frame positions, including n itself. With n = 20 the step is 2, so f runs
  // 0, 2, ..., 20, and each asks for 1 + f % 5 catch-ups, which may name only earlier key frames.
  for (int f = 0; f <= n; f += std::max(1, n / 7)) {
    for (int i : CatchUpFrames(parsed.Frames, f, 1 + f % 5)) {
      if (i < 0 || i >= f || !parsed.Frames[size_t(i)].Is(AnimationFrameKind::Key))
        return "a catch-up redraws a frame it must not";
    }
  }
  // n is at least 1 here, since the frame count was checked to be positive, so n - 1 is a real
  // last frame. Its draw list must start from a key frame and stay in ascending order.
  const std::vector<int> show = FramesToShow(parsed.Frames, n - 1);
  if (!show.empty() && !parsed.Frames[size_t(show.front())].Is(AnimationFrameKind::Key))
    return "the last picture does not start from a key frame";
  if (!std::is_sorted(show.begin(), show.end())) return "the last picture out of order";

  // The frames that lie inside the bytes given go through the reused decoder.
  JpegDecoder decoder;
  // Only frames wholly inside the given head can be decoded, and at most four of them. The count
  // is raised before decoding, so the fifth usable frame ends the loop.
  int decoded = 0;
  for (const AnimationFrame& f : parsed.Frames) {
    if (!f.Usable || f.Size <= 0 || uint64_t(f.Offset) + uint64_t(f.Size) > head.size()) continue;
    if (++decoded > 4) break;
    // One decoder is reused across frames. A null result is a refusal, not a failure; only an
    // accepted frame has its buffer size checked.
    if (const Bitmap* b = decoder.Decode(head.subspan(f.Offset, size_t(f.Size)))) {
      if (b->Pixels.size() != size_t(b->Width) * size_t(b->Height) * 3)
        return "a decoded frame of the wrong size";
    }
  }
  return {};
}

std::vector<Bytes> AnimationSeeds() {
  // A patterned 24x16 picture and a blank 8x8 one give two JPEG payloads of different sizes.
  Bitmap picture(24, 16);
  for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = uint8_t(i * 7);
  const Bytes jpeg = EncodeJpeg(picture, 80);
  const Bytes small = EncodeJpeg(Bitmap(8, 8), 50);
  std::vector<Bytes> seeds;
  auto add = [&](const AnimationSource& source) {
    BuiltAnimation built = BuildAnimation(source);
    if (!built.ok()) return;
    // Each built entry gets a leading zero size byte, so the target sees an entry size equal to
    // the head's length. Sources that the builder refuses give no seed.
    built.Entry.insert(built.Entry.begin(), 0);
    seeds.push_back(std::move(built.Entry));
  };
  using K = AnimationFrameKind;
  // The three sources cover a lone key frame; a mix of key, partial and catch-up frames with a
  // one-shot sound; and a partial frame before any key frame with a streamed sound.
  add({100, {{K::Key, 0, 0, jpeg}}, AnimationSound::None, {}});
  add({60,
       {{K::Key, 0, 0, jpeg},
        {K::Partial, 8, 4, small},
        {K::CatchUp, 0, 0, {}},
        {K::Key, 0, 0, jpeg},
        {K::Partial, -3, 2, small}},
       AnimationSound::OneShot,
       Bytes(64, 0x57)});
  add({33,
       {{K::Partial, 1, 1, small}, {K::Key, 0, 0, jpeg}},
       AnimationSound::Streamed,
       Bytes(48, 1)});
  return seeds;
}

// Input: text lines (NUL or newline separated) read as a roll script, an ending list and object
// commands.
std::string RunRollScript(ByteView input) {
  const std::string_view text = AsText(input);
  size_t lines = 0;
  // At most 2000 lines. Because the test is start <= size, a trailing separator or an empty input
  // yields one final empty line.
  for (size_t start = 0; start <= text.size() && lines < 2000; ++lines) {
    size_t end = text.find_first_of(std::string_view("\0\n", 2), start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;

    const RollLine roll = ParseRollLine(line);
    // Every part that the roll parser returns must be a view into this same line.
    if (!Inside(roll.argument, line) || !Inside(roll.keyword, line))
      return "a roll line part outside its line";
    // A line is a command exactly when it starts with '*'.
    if ((roll.kind == RollLine::Kind::Command) != (!line.empty() && line[0] == '*'))
      return "a command line not starting with *";
    size_t bytes = 0;
    // Each character must be one or two bytes, and together the characters must tile the line, so
    // their byte counts sum to its length.
    for (const RollCharacter& c : SplitRollText(line)) {
      if (c.bytes.empty() || c.bytes.size() > 2 || !Inside(c.bytes, line))
        return "a roll character outside its line";
      bytes += c.bytes.size();
    }
    if (bytes != line.size()) return "roll characters do not cover the line";

    const ObjectCommand object = ParseObjectCommand(line);
    for (std::string_view field : object.fields) {
      if (!Inside(field, line)) return "an object field outside its line";
    }
    // An unknown command must come back without fields, and every field of a known one must lie
    // inside the line.
    if (object.action == ObjectAction::Unknown && !object.fields.empty())
      return "fields of an unknown object command";
  }
  // The ending list is parsed from the whole input, separators included. It must stay within its
  // line bound and keep no lone closing brace and no NUL.
  const EndingScrollList list = ParseEndingScrollList(input);
  if (list.Lines.size() > kMaxEndingScrollLines) return "an ending list past its bound";
  for (const std::string& line : list.Lines) {
    if (line == "}" || line.find('\0') != std::string::npos) return "a list line it must not hold";
  }
  return {};
}

std::vector<Bytes> RollScriptSeeds() {
  // The roll seed holds * commands, a blank line, a ';' line and text after a closing brace. The
  // object seed holds one line per object command.
  const std::string roll =
      "*type 1\n\x82\x60\x82\x61\x81\x40\x82\x62\n\n;note\n*pos 250,380\n*put\n*wait 50\n*era\n"
      "*gra A001,5\n*music 3\n*dark 8\n*sepia\n*click\n*end\n}\nafter";
  const std::string objects = "load 0,B001\nset 0,V001+4,20,33\nfix 1,2,3\nb_set 0,1,2\nb_show";
  return {Bytes(roll.begin(), roll.end()), Bytes(objects.begin(), objects.end())};
}

}  // namespace hotaru::fuzz
