/*
 * Tests the animation entry format and its player-side helpers: BuildAnimation writes an entry
 * from an AnimationSource, ParseAnimation reads it back, and single bytes of a built entry are
 * overwritten at known places to show which damage refuses the whole entry and which only marks
 * one frame or the sound unusable. The clock tests check how lateness turns into dropped frames
 * and sleep time. The catch-up and show tests walk a frame list by kind. The last test checks that
 * JpegDecoder reuses one picture buffer across good and damaged frames.
 */
#include "resources/animation_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bitmap.h"
#include "resources/picture_codec.h"

namespace hotaru {
namespace {

using Kind = AnimationFrameKind;

// Catch-up frames always have their data cleared, because the builder refuses a marker that
// carries data. Every other kind gets four bytes by default, so it passes the builder's check that
// key frames hold data.
AnimationSourceFrame Frame(Kind kind, int16_t x = 0, int16_t y = 0, Bytes data = {1, 2, 3, 4}) {
  if (kind == Kind::CatchUp) data.clear();
  return {kind, x, y, std::move(data)};
}

// Uses EXPECT rather than ASSERT because ASSERT only works in functions returning void. A failed
// build is reported with its error, and the test then goes on with whatever Entry holds.
Bytes Build(const AnimationSource& source) {
  BuiltAnimation built = BuildAnimation(source);
  EXPECT_TRUE(built.ok()) << built.Error;
  return built.Entry;
}

ParsedAnimation Parse(const Bytes& entry) {
  return ParseAnimation(entry, entry.size());
}

// The tables of a built entry, at their places.
size_t KindAt(size_t n, size_t i) {
  // The header takes 24 bytes and the kind table follows at 2 bytes per frame. The unused n keeps
  // all three helpers alike.
  return 24 + 2 * i + 0 * n;
}
size_t OffsetAt(size_t n, size_t i) {
  // The offset table starts 6 bytes per frame past the header: the 2-byte kinds plus 4 more bytes
  // per frame that these tests never touch. Each offset is 4 bytes.
  return 24 + 6 * n + 4 * i;
}
size_t SizeAt(size_t n, size_t i) {
  // The size table follows the 4-byte offsets. For example, n = 5, i = 1 gives 24 + 50 + 4 = 78.
  return 24 + 10 * n + 4 * i;
}

// One entry mixes every frame kind, a negative X, a Y above 255 and distinct data lengths, so that
// any swapped or truncated field shows up.
TEST(AnimationFormat, BuiltEntriesReadBackFieldForField) {
  AnimationSource source;
  source.PeriodMs = 80;
  source.Frames = {Frame(Kind::Key, 0, 0, Bytes(10, 0xAA)), Frame(Kind::Partial, -5, 300),
                   Frame(Kind::CatchUp), Frame(Kind::Key, 0, 0, Bytes(7, 0x55))};
  source.Sound = AnimationSound::OneShot;
  source.SoundEntry = Bytes(100, 9);
  const Bytes entry = Build(source);
  const ParsedAnimation parsed = Parse(entry);
  ASSERT_TRUE(parsed.ok()) << parsed.Error;
  EXPECT_TRUE(parsed.Problems.empty());
  EXPECT_EQ(parsed.Header.FrameCount, 4);
  EXPECT_EQ(parsed.Header.PeriodMs, 80);
  EXPECT_EQ(parsed.Header.Unused8, 0u);
  EXPECT_EQ(parsed.Sound, AnimationSound::OneShot);
  EXPECT_EQ(parsed.SoundBytes, 100u);
  // The sound is found only through the header's SoundOffset, so this checks both the offset and
  // the stored bytes.
  EXPECT_EQ(Bytes(entry.begin() + parsed.Header.SoundOffset,
                  entry.begin() + parsed.Header.SoundOffset + 100),
            source.SoundEntry);
  ASSERT_EQ(parsed.Frames.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const AnimationFrame& f = parsed.Frames[i];
    const AnimationSourceFrame& s = source.Frames[i];
    EXPECT_TRUE(f.Usable) << i;
    EXPECT_EQ(f.Kind, int16_t(s.Kind)) << i;
    EXPECT_EQ(f.X, s.X) << i;
    EXPECT_EQ(f.Y, s.Y) << i;
    ASSERT_EQ(size_t(f.Size), s.Data.size()) << i;
    // Each frame's bytes are cut from the entry at the parsed Offset and Size, which must give
    // back exactly the source data.
    EXPECT_EQ(Bytes(entry.begin() + f.Offset, entry.begin() + f.Offset + f.Size), s.Data) << i;
  }

  // The same source rebuilt as streamed must mark the header's SoundField with
  // kAnimationStreamedSound.
  source.Sound = AnimationSound::Streamed;
  const ParsedAnimation streamed = Parse(Build(source));
  EXPECT_EQ(streamed.Header.SoundField, kAnimationStreamedSound);
  EXPECT_EQ(streamed.Sound, AnimationSound::Streamed);
}

// Byte 0 holds the frame count and byte 4 the period, as the cases show. 0xFFFFFF9C is -100 as a
// signed 32-bit value, and 60001 is one millisecond past a minute. The two cut cases write a valid
// count of 2, so only the missing bytes cause the refusal: 20 bytes is short of the 24-byte
// header, and 30 is short of the tables for two frames.
TEST(AnimationFormat, HostileEntriesAreRefusedWhole) {
  AnimationSource source;
  source.Frames = {Frame(Kind::Key), Frame(Kind::Key)};
  const Bytes good = Build(source);
  struct Case {
    const char* what;
    size_t at;
    uint32_t value;  // written as 4 bytes
    size_t cut;      // bytes kept of the entry (0: all)
  } cases[] = {
      {"negative frame count", 0, 0xFFFFFFFF, 0},
      {"no frames", 0, 0, 0},
      {"tables past the entry", 0, 1000, 0},
      {"a huge frame count", 0, 0x7FFFFFFF, 0},
      {"a period of 0", 4, 0, 0},
      {"a negative period", 4, 0xFFFFFF9C, 0},
      {"a period past a minute", 4, 60001, 0},
      {"a header cut short", 0, 2, 20},
      {"tables cut short", 0, 2, 30},
  };
  for (const Case& c : cases) {
    Bytes entry = good;
    WriteU32(entry.data() + c.at, c.value);
    if (c.cut) entry.resize(c.cut);
    const ParsedAnimation parsed = Parse(entry);
    EXPECT_FALSE(parsed.ok()) << c.what;
    // A refused entry has an empty frame list, never a partial one.
    EXPECT_TRUE(parsed.Frames.empty()) << c.what;
  }
  // The tables given short of what the entry holds: refused, never read past the bytes given.
  const ParsedAnimation head = ParseAnimation(ByteView(good).first(30), good.size());
  EXPECT_FALSE(head.ok());
}

// Each of the first four frames is damaged in a different way and the sound is damaged too. That
// makes five problem lines, while the entry as a whole is still accepted.
TEST(AnimationFormat, BadFramesAndSoundsAreSkippedWithAProblemLine) {
  AnimationSource source;
  source.Frames = {Frame(Kind::Key), Frame(Kind::Partial), Frame(Kind::Key), Frame(Kind::Key),
                   Frame(Kind::Key)};
  source.Sound = AnimationSound::OneShot;
  source.SoundEntry = Bytes(50, 1);
  Bytes entry = Build(source);
  const size_t n = 5;
  WriteU16(entry.data() + KindAt(n, 0), 7);             // unknown kind
  WriteU32(entry.data() + SizeAt(n, 1), 0xFFFFFFF0);    // negative size
  WriteU32(entry.data() + SizeAt(n, 2), 0);             // empty
  WriteU32(entry.data() + OffsetAt(n, 3), 0xFFFFFFF0);  // offset past the entry
  WriteU32(entry.data() + 16, uint32_t(entry.size()));  // the sound runs past the entry
  const ParsedAnimation parsed = Parse(entry);
  ASSERT_TRUE(parsed.ok()) << parsed.Error;
  ASSERT_EQ(parsed.Frames.size(), n);
  // Damaged frames stay in the list, marked not usable, so frame numbers still match the entry's
  // tables.
  for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(parsed.Frames[i].Usable) << i;
  EXPECT_TRUE(parsed.Frames[4].Usable);
  // The damaged sound is dropped to None rather than failing the entry.
  EXPECT_EQ(parsed.Sound, AnimationSound::None);
  EXPECT_EQ(parsed.Problems.size(), 5u);

  // A thousand bad frames give a bounded list of problem lines.
  AnimationSource many;
  many.Frames.assign(1000, Frame(Kind::Key));
  Bytes big = Build(many);
  for (size_t i = 0; i < 1000; ++i) WriteU16(big.data() + KindAt(1000, i), 9);
  const ParsedAnimation bounded = Parse(big);
  // With 1000 bad frames the problem list stops at the limit plus one more line, so damage cannot
  // grow the list without bound.
  EXPECT_EQ(bounded.Problems.size(), kAnimationProblemLines + 1);
}

// Each source breaks one rule that the parser also enforces. A builder that refuses it cannot
// write an entry the player would then reject.
TEST(AnimationFormat, TheBuilderRefusesWhatThePlayerWouldRefuse) {
  const struct {
    const char* what;
    AnimationSource source;
  } cases[] = {
      {"no frames", {100, {}, AnimationSound::None, {}}},
      {"period 0", {0, {Frame(Kind::Key)}, AnimationSound::None, {}}},
      {"a key frame without data", {100, {{Kind::Key, 0, 0, {}}}, AnimationSound::None, {}}},
      {"a marker with data", {100, {{Kind::CatchUp, 0, 0, {1}}}, AnimationSound::None, {}}},
      {"a sound kind without sound", {100, {Frame(Kind::Key)}, AnimationSound::OneShot, {}}},
      {"a one-shot sound of 4,000,000 bytes",
       {100, {Frame(Kind::Key)}, AnimationSound::OneShot, Bytes(4'000'000, 0)}},
  };
  for (const auto& c : cases) EXPECT_FALSE(BuildAnimation(c.source).ok()) << c.what;
}

// In every row Advance is Dropped + 1, and SleepMs is Advance × period − late, capped at two
// periods. For example, late 250 at period 100 gives Advance 3 and sleep 300 − 250 = 50. Early by
// 500 would give 600, which is capped at 200. Exactly one period late counts as no drop.
TEST(AnimationClock, DropsTheFramesDueWhileAFrameWasLate) {
  const struct {
    int64_t late;
    int32_t period;
    int advance, dropped;
    uint32_t sleep;
  } cases[] = {
      {0, 100, 1, 0, 100},  // on time: the rest of the period
      {30, 100, 1, 0, 70},
      {100, 100, 1, 0, 0},  // exactly one period late: no drop, no sleep
      {101, 100, 2, 1, 99},
      {250, 100, 3, 2, 50},  // a 250 ms frame at period 100: f + 3, sleep 50
      {200, 100, 3, 2, 100},
      {-20, 100, 1, 0, 120},   // early: the rest of the period and the time still ahead
      {-500, 100, 1, 0, 200},  // never more than two periods
  };
  for (const auto& c : cases) {
    const AnimationClockStep step = StepAnimationClock(c.late, c.period);
    EXPECT_EQ(step.Advance, c.advance) << c.late;
    EXPECT_EQ(step.Dropped, c.dropped) << c.late;
    EXPECT_EQ(step.SleepMs, c.sleep) << c.late;
  }
}

// Kind 0 is key, 1 is partial and 2 is catch-up, as the layout comment shows. CatchUpFrames walks
// back from the frame before the given one, collects up to the requested number of usable key
// frames, stops at the first partial frame, and returns the result oldest first.
TEST(AnimationClock, CatchUpRedrawsTheDroppedKeyFramesOldestFirst) {
  // K P P K K C K P
  std::vector<AnimationFrame> frames(8);
  const int16_t kinds[] = {0, 1, 1, 0, 0, 2, 0, 1};
  for (size_t i = 0; i < frames.size(); ++i) {
    frames[i].Kind = kinds[i];
    frames[i].Usable = true;
  }
  EXPECT_EQ(CatchUpFrames(frames, 5, 3), (std::vector<int>{3, 4}));  // the walk stops at frame 2
  EXPECT_EQ(CatchUpFrames(frames, 5, 1), (std::vector<int>{4}));
  EXPECT_EQ(CatchUpFrames(frames, 5, 0), (std::vector<int>{}));
  // From frame 3 the walk starts at frame 2, which is partial, so nothing is redrawn even though
  // nine frames were asked for.
  EXPECT_EQ(CatchUpFrames(frames, 3, 9), (std::vector<int>{}));  // frame 2 is partial
  frames[4].Usable = false;                                      // damaged: passed over
  // Frame 4 is unusable and is passed over. Frame 3 is taken, and the walk then stops at partial
  // frame 2.
  EXPECT_EQ(CatchUpFrames(frames, 5, 2), (std::vector<int>{3}));
  frames[4].Usable = true;

  // The last picture: the key frame before it and the partial frames after that.
  EXPECT_EQ(FramesToShow(frames, 7), (std::vector<int>{6, 7}));
  EXPECT_EQ(FramesToShow(frames, 5), (std::vector<int>{4}));
  EXPECT_EQ(FramesToShow(frames, 2), (std::vector<int>{0, 1, 2}));
  // A frame number past the end is treated as the last frame.
  EXPECT_EQ(FramesToShow(frames, 99), (std::vector<int>{6, 7}));
  frames[0].Usable = false;
  // With key frame 0 unusable, frames 1 and 2 have no usable key frame to build on, so nothing is
  // shown.
  EXPECT_EQ(FramesToShow(frames, 2), (std::vector<int>{}));
}

// The gradient gives each pixel distinct values (4 × 63 = 252 and 5 × 47 = 235 both fit a byte),
// so a wrong decode would not compare equal. DecodeJpeg's output is the reference for JpegDecoder.
TEST(JpegDecoder, ReusesItsPictureAndSurvivesDamagedFrames) {
  Bitmap picture(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(4 * x), p[1] = uint8_t(5 * y), p[2] = 128;
    }
  const Bytes jpeg = EncodeJpeg(picture, 90);
  Bitmap reference;
  ASSERT_TRUE(DecodeJpeg(jpeg, reference));

  JpegDecoder decoder;
  const Bitmap* first = decoder.Decode(jpeg);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, reference);
  // The pixel address is kept to check after the failures that follow that the decoder kept its
  // buffer.
  const uint8_t* pixels = first->Pixels.data();

  Bytes damaged(jpeg.begin(), jpeg.begin() + ptrdiff_t(jpeg.size() / 2));
  std::string error;
  // Half a JPEG must fail and fill in the error string when one is passed.
  EXPECT_EQ(decoder.Decode(damaged, &error), nullptr);
  EXPECT_FALSE(error.empty());
  // Garbage also fails when no error string is passed.
  EXPECT_EQ(decoder.Decode(Bytes{1, 2, 3}), nullptr);

  const Bitmap* again = decoder.Decode(jpeg);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again, reference);
  EXPECT_EQ(again->Pixels.data(), pixels);  // the same memory: no allocation per frame
}

}  // namespace
}  // namespace hotaru
