/*
 * Exercises the picture codec one stage at a time and then as a whole. The dictionary stage
 * (UnpackDictionary), the run-length stage (ExpandRuns) and the difference stage (UndoDifferences)
 * are each fed hand-built streams. DecodePicture is then fed entries that Entry builds from a
 * header and a packed stream; the header's flags choose which later stages run. Hostile, truncated
 * and random entries must be refused and must leave the target bitmap untouched. EncodePicture,
 * PackDictionary and PackRuns are checked by decoding their output again, and the JPEG pair by an
 * approximate round trip.
 */
#include "resources/picture_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace hotaru {
namespace {

// Builds a byte string from int literals; each value is cut to its low 8 bits.
Bytes B(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(uint8_t(v));
  return out;
}

Bytes Str(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes a by value so the result can be returned without touching the caller's copy.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Bytes Repeat(uint8_t value, size_t count) { return Bytes(count, value); }

// A compressed entry with the given fields around a packed stream.
Bytes Entry(uint16_t width, uint16_t height, uint8_t flags, const Bytes& packed,
            uint32_t middle = 0, uint8_t bpp = 3) {
  // PackedSize must match the bytes appended after the header, or DecodePicture reads the entry as
  // cut short. MiddleSize and bpp default to values that the single-stage cases need.
  PictureHeader h;
  h.Flags = flags;
  h.BytesPerPixel = bpp;
  h.PackedSize = uint32_t(packed.size());
  h.MiddleSize = middle;
  h.Width = width;
  h.Height = height;
  Bytes entry(kPictureHeaderSize);
  WritePictureHeader(h, entry.data());
  return Cat(entry, packed);
}

// Shared by the dictionary and run-length tests; only expected.size() is used as the output target
// when a case must be refused.
struct DictionaryCase {
  const char* name;
  Bytes packed;
  Bytes expected;
};

// Each case decodes to exactly expected.size() bytes. For example, "short match distance 1 length
// 4" is one literal 'x' followed by a match of four, so the target is five bytes.
TEST(PictureDictionaryStage, DecodesEveryCodeForm) {
  const Bytes nine = Str("123456789");
  const Bytes forty = Str("0123456789abcdefghijklmnopqrstuvwxyzABCD");
  const DictionaryCase cases[] = {
      {"three literals", Cat(B({0x00}), Str("abc")), Str("abc")},
      {"literal run of 9", Cat(B({0x80, 0x03}), nine), nine},
      {"literal run of 40", Cat(B({0x80, 0x7F}), forty), forty},
      {"short match distance 1 length 4 repeats the previous byte",
       Cat(B({0x40}), Cat(Str("x"), B({0x02}))), Str("xxxxx")},
      {"short match overlapping with period 2", Cat(B({0x20}), Cat(Str("ab"), B({0x05}))),
       Str("ababa")},
      {"short match distance 32 length 2",
       Cat(Cat(B({0xC0, 0x5F}), Str("0123456789abcdefghijklmnopqrstuv")), B({0x7C})),
       Str("0123456789abcdefghijklmnopqrstuv01")},
      {"medium match distance 3 length 18", Cat(B({0x10}), Cat(Str("abc"), B({0x80, 0x2F}))),
       Str("abcabcabcabcabcabcabc")},
      {"medium match distance 17 length 3",
       Cat(Cat(B({0xC0, 0x23}), Str("ABCDEFGHIJKLMNOPQ")), B({0x81, 0x00})),
       Str("ABCDEFGHIJKLMNOPQABC")},
      {"long match length 3", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0x00}))),
       Repeat('q', 4)},
      {"long match 0xFC is 255", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0xFC}))),
       Repeat('q', 256)},
      {"long match 0xFD is 256", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0xFD}))),
       Repeat('q', 257)},
      {"long match 0xFE is 1024", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0xFE}))),
       Repeat('q', 1025)},
      {"long match 0xFF is 4096", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0xFF}))),
       Repeat('q', 4097)},
      {"long match distance 2 overlapping", Cat(B({0x20}), Cat(Str("xy"), B({0xC0, 0x01, 0x01}))),
       Str("xyxyxy")},
      {"a new flag byte after eight items",
       Cat(Cat(B({0x00}), Str("abcdefgh")), Cat(B({0x80}), B({0x0E}))),
       Str("abcdefghefgh")},
  };
  // ASSERT stops at the first undecodable case so EXPECT_EQ never compares a half-filled buffer.
  for (const auto& c : cases) {
    Bytes out;
    ASSERT_TRUE(UnpackDictionary(c.packed, c.expected.size(), out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Each stream would write before the output, past its end, or read past the input, so
// UnpackDictionary must return false instead of touching memory outside either buffer. The last
// case uses a 100000-byte target so the bad distance is met far from both buffer ends.
TEST(PictureDictionaryStage, RefusesCodesOutsideItsBuffers) {
  const DictionaryCase cases[] = {
      {"empty stream", {}, Repeat(0, 3)},
      {"no byte after the flag byte", B({0x00}), Repeat(0, 1)},
      {"match before the start of the output", B({0x80, 0x00}), Repeat(0, 2)},
      {"distance one past what was written", Cat(B({0x40}), Cat(Str("a"), B({0x04}))),
       Repeat(0, 3)},
      {"match past the end of the output", Cat(B({0x40}), Cat(Str("q"), B({0xC0, 0x00, 0xFF}))),
       Repeat(0, 100)},
      {"literal run past the end of the output", Cat(B({0x80, 0x03}), Str("123456789")),
       Repeat(0, 5)},
      {"literal run past the end of the input", Cat(B({0x80, 0x03}), Str("12345")),
       Repeat(0, 9)},
      {"medium code cut short", Cat(B({0x40}), Cat(Str("a"), B({0x80}))), Repeat(0, 5)},
      {"long code cut short", Cat(B({0x40}), Cat(Str("a"), B({0xC0, 0x00}))), Repeat(0, 5)},
      {"stream ends before the target", Cat(B({0x00}), Str("ab")), Repeat(0, 3)},
      {"missing flag byte after eight items", Cat(B({0x00}), Str("abcdefgh")), Repeat(0, 9)},
      {"bad distance far from both ends",
       Cat(Cat(B({0x40}), Str("a")), Cat(B({0xC0, 0x05, 0x00}), Repeat(0, 400))),
       Repeat(0, 100000)},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_FALSE(UnpackDictionary(c.packed, c.expected.size(), out)) << c.name;
  }
}

// Stored counts are one less than the output: 0x80 0x04 gives five 'z', 0x02 gives a three-byte
// literal block, and 0xFF 0xFF gives 8192 four-byte units.
TEST(PictureRunLengthStage, DecodesBlocksAndRuns) {
  const DictionaryCase cases[] = {
      {"literal block of 3", Cat(B({0x02}), Str("abc")), Str("abc")},
      {"run of one byte", B({0x80, 0x04, 'z'}), Str("zzzzz")},
      {"run of two-byte units", B({0xA0, 0x02, 'a', 'b'}), Str("ababab")},
      {"run of pixels", B({0xC0, 0x01, 1, 2, 3}), B({1, 2, 3, 1, 2, 3})},
      {"longest run of four-byte units", B({0xFF, 0xFF, 1, 2, 3, 4}),
       [] {
         // 8192 copies of the 4-byte unit, 32768 bytes in all.
         Bytes b;
         for (int i = 0; i < 8192; ++i) b.insert(b.end(), {1, 2, 3, 4});
         return b;
       }()},
      {"a run passing the end is cut to whole units",
       Cat(B({0xA0, 0x04, 'a', 'b'}), B({0x00, 'c'})), Str("abababc")},
      {"a literal block of 128", Cat(B({0x7F}), Repeat(7, 128)), Repeat(7, 128)},
  };
  // Only expected.size() bytes are asked for, which is what cuts the over-long run in the sixth
  // case. That run would give ten bytes of "ab" and is trimmed to six, whole units only, so the
  // following literal 'c' makes seven.
  for (const auto& c : cases) {
    Bytes out;
    ASSERT_TRUE(ExpandRuns(c.packed, c.expected.size(), out)) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// The last case asks for seven bytes: the run is cut to six, and no input is left for the seventh,
// so it fails instead of padding.
TEST(PictureRunLengthStage, RefusesTruncatedOrOverlongInput) {
  const DictionaryCase cases[] = {
      {"no input", {}, Repeat(0, 1)},
      {"literal block past the input", Cat(B({0x05}), Str("ab")), Repeat(0, 6)},
      {"literal block past the output", Cat(B({0x05}), Str("abcdef")), Repeat(0, 3)},
      {"run without its count", B({0x80}), Repeat(0, 3)},
      {"run without its value", B({0xE0, 0x01, 1, 2}), Repeat(0, 8)},
      {"input ends after a shortened run", B({0xA0, 0x04, 'a', 'b'}), Repeat(0, 7)},
  };
  for (const auto& c : cases) {
    Bytes out;
    EXPECT_FALSE(ExpandRuns(c.packed, c.expected.size(), out)) << c.name;
  }
}

// Differences run per channel with a stride of 3: all-zero input stays zero, and all-one input
// becomes a running sum per channel.
TEST(PictureDifferenceStage, ZerosStayZeroAndOnesCountUpPerChannel) {
  Bytes zeros(30, 0);
  UndoDifferences(zeros.data(), zeros.size());
  EXPECT_EQ(zeros, Bytes(30, 0));

  Bytes ones(3 * 300, 1);
  UndoDifferences(ones.data(), ones.size());
  // Bytes 0-2 stay 1, bytes 3-5 become 2, and so on. Pixel 255 (i / 3 = 255) wraps to 0, since the
  // sums are kept in 8 bits.
  for (size_t i = 0; i < ones.size(); ++i)
    ASSERT_EQ(ones[i], uint8_t((i / 3 + 1) % 256)) << i;
}

// A fixed seed keeps the random data the same on every run.
TEST(PictureDifferenceStage, ApplyIsTheInverse) {
  std::mt19937 rng(7);
  Bytes data(1000);
  for (auto& b : data) b = uint8_t(rng());
  Bytes copy = data;
  ApplyDifferences(copy.data(), copy.size());
  UndoDifferences(copy.data(), copy.size());
  EXPECT_EQ(copy, data);
}

// The target starts at 800x600; a successful decode replaces its size and pixels with the entry's
// 2x1.
TEST(DecodePicture, PlainPictureResizesTheTarget) {
  Bitmap out(800, 600);
  // Flags 0: only the dictionary stage runs, here a flag byte of zero followed by six literals.
  const Bytes entry = Entry(2, 1, 0, Cat(B({0x00}), B({1, 2, 3, 4, 5, 6})));
  ASSERT_TRUE(DecodePicture(entry, out));
  EXPECT_EQ(out.Width, 2);
  EXPECT_EQ(out.Height, 1);
  EXPECT_EQ(out.Pixels, B({1, 2, 3, 4, 5, 6}));
}

// Flags 0xC0 turn on both later stages: 0x40 is run-length and 0x80 is differences, as the encoder
// round trip below shows.
TEST(DecodePicture, AllThreeStages) {
  // Run-length output: a run of 4 pixels of ones; with differences they count up per channel.
  const Bytes middle = B({0xC0, 0x03, 1, 1, 1});
  // A zero flag byte makes the five run-length bytes plain literals, so the dictionary stage hands
  // the middle stream through unchanged.
  const Bytes packed = Cat(B({0x00}), middle);
  Bitmap out;
  // MiddleSize is the run-length stream's length, 5 here. The run expands to 2x2 pixels, 12 bytes.
  ASSERT_TRUE(DecodePicture(Entry(2, 2, 0xC0, packed, uint32_t(middle.size())), out));
  EXPECT_EQ(out.Pixels, B({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}));
}

// Each entry is refused with a non-empty error message. The target's 3x3 size and fill colour must
// survive, so the decoder may not resize or write to it before everything has decoded.
TEST(DecodePicture, RefusesHostileEntriesAndLeavesTheTargetAlone) {
  const Bytes good = Cat(B({0x00}), B({1, 2, 3, 4, 5, 6}));
  struct Case {
    const char* name;
    Bytes entry;
  } cases[] = {
      {"shorter than a header", Bytes(10, 0)},
      {"packed stream cut short",
       [&] {
         Bytes e = Entry(2, 1, 0, good);
         e.resize(e.size() - 2);
         return e;
       }()},
      {"bytes per pixel 4", Entry(2, 1, 0, good, 0, 4)},
      {"empty picture", Entry(0, 5, 0, good)},
      {"huge picture", Entry(65535, 65535, 0, good)},
      {"bad distance", Entry(2, 1, 0, B({0x80, 0xC0, 0x10, 0x00}))},
      {"middle size zero", Entry(2, 1, 0x40, good, 0)},
      {"middle size absurd", Entry(2, 1, 0x40, good, 0xFFFFFFF0u)},
      {"run-length stream too short", Entry(2, 2, 0x40, good, 7)},
  };
  for (const auto& c : cases) {
    // A non-default size and colour make any partial write or resize visible in the comparison
    // with before.
    Bitmap out(3, 3);
    out.Fill(0x123456);
    const Bitmap before = out;
    std::string error;
    EXPECT_FALSE(DecodePicture(c.entry, out, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(out, before) << c.name;
  }
}

// The 37x11 picture is encoded with both later stages. Every strict prefix of the entry, from zero
// bytes up to one byte short, must be refused, including cuts inside the header.
TEST(DecodePicture, EveryTruncationOfARealEntryIsRefused) {
  Bitmap picture(37, 11);
  // A pattern that is not flat, so the encoder's output has literals and matches throughout.
  for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = uint8_t(i * 7 / 5);
  const Bytes entry = EncodePicture(picture, {.RunLength = true, .Difference = true});
  Bitmap out;
  ASSERT_TRUE(DecodePicture(entry, out));
  for (size_t cut = 0; cut < entry.size(); ++cut) {
    const Bytes truncated(entry.begin(), entry.begin() + ptrdiff_t(cut));
    Bitmap target;
    EXPECT_FALSE(DecodePicture(truncated, target)) << cut;
  }
}

// Random bytes with a few header positions forced to plausible values, so that most entries get
// past the header checks and the stage decoders see garbage. Only crashes or out-of-bounds reads
// matter here; the return value is ignored.
TEST(DecodePicture, RandomGarbageNeverEscapesItsBuffers) {
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    // Small and large pictures: the decoder takes a faster path far from the ends of its buffers.
    const bool large = round % 4 == 0;
    // Entries are at least 16 bytes, the size the writes below assume.
    Bytes entry(16 + rng() % (large ? 4000 : 200));
    for (auto& b : entry) b = uint8_t(rng());
    // Forcing byte 3 to 3 keeps the entry away from the bytes-per-pixel refusal seen above.
    entry[3] = 3;
    // Sizes start at 1, so the empty-picture refusal is never hit.
    WriteU16(entry.data() + 12, uint16_t(1 + rng() % (large ? 400 : 40)));
    WriteU16(entry.data() + 14, uint16_t(1 + rng() % (large ? 400 : 40)));
    // The count at offset 4 is the bytes after the first 16, less 0 to 2, so some entries look a
    // little short.
    WriteU32(entry.data() + 4, uint32_t(entry.size() - 16 - rng() % 3));
    WriteU32(entry.data() + 8, uint32_t(rng() % (large ? 500000 : 5000)));
    Bitmap out;
    DecodePicture(entry, out);  // must not crash or read outside; run under the sanitizers
  }
}

// Builds deterministic 24-bit pictures: kind 0 is noise, 1 a noisy gradient, 2 flat checkered
// blocks, and anything else a single colour. The seed depends on kind and width.
Bitmap TestPicture(int width, int height, int kind) {
  Bitmap b(width, height);
  std::mt19937 rng(uint32_t(kind * 131 + width));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = b.At(x, y);
      switch (kind) {
        case 0:  // noise
          p[0] = uint8_t(rng()), p[1] = uint8_t(rng()), p[2] = uint8_t(rng());
          break;
        case 1:  // smooth gradient with slight noise
          p[0] = uint8_t(x + (rng() & 1)), p[1] = uint8_t(y), p[2] = uint8_t((x + y) / 2);
          break;
        case 2:  // flat areas
          // Alternates 200 and 30 over cells 17 wide and 13 high, which gives long runs of
          // identical pixels.
          p[0] = p[1] = p[2] = uint8_t(((x / 17) ^ (y / 13)) & 1 ? 200 : 30);
          break;
        default:  // one colour
          p[0] = 10, p[1] = 20, p[2] = 30;
      }
    }
  }
  return b;
}

// All four kinds, each with every combination of the two optional stages, must decode back to the
// exact bitmap. The header flags must match the options.
TEST(EncodePicture, RoundTripsThroughTheDecoder) {
  for (int kind = 0; kind < 4; ++kind) {
    for (bool rle : {false, true}) {
      for (bool diff : {false, true}) {
        // The single-colour kind is made 640x480 so that its runs and matches grow long.
        const Bitmap picture = TestPicture(kind == 3 ? 640 : 123, kind == 3 ? 480 : 45, kind);
        const Bytes entry = EncodePicture(picture, {.RunLength = rle, .Difference = diff});
        const auto header = ReadPictureHeader(entry);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->Flags, (rle ? 0x40 : 0) | (diff ? 0x80 : 0));
        Bitmap out;
        std::string error;
        ASSERT_TRUE(DecodePicture(entry, out, &error)) << kind << rle << diff << error;
        EXPECT_EQ(out, picture) << kind << rle << diff;
      }
    }
  }
}

// Builds input that should lead PackDictionary to emit every code form and every special long
// length. The stats counters check that it did, and the packed stream must still unpack to the
// input.
TEST(EncodePicture, UsesEveryCodeForm) {
  // Noise gives literals and literal runs; repeats at chosen distances give the matches.
  Bytes raw;
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) raw.push_back(uint8_t(rng()));
  auto repeat = [&raw](size_t from, size_t count) {
    const Bytes part(raw.begin() + ptrdiff_t(from), raw.begin() + ptrdiff_t(from + count));
    raw.insert(raw.end(), part.begin(), part.end());
  };
  // Copies the last two bytes right after themselves: a match at distance 2, length 2.
  repeat(raw.size() - 2, 2);  // short match of 2
  for (int i = 0; i < 50; ++i) raw.push_back(uint8_t(rng()));
  repeat(10, 10);  // medium (distance > 32)
  for (int i = 0; i < 50; ++i) raw.push_back(uint8_t(rng()));
  repeat(0, 100);  // long (length > 18)
  for (int i = 0; i < 20; ++i) raw.push_back(uint8_t(rng()));
  // 5632 bytes of one value, the sum of the four special long lengths plus one, followed by a
  // different final byte.
  const Bytes fill(4096 + 1024 + 256 + 255 + 1, 0xAB);
  raw.insert(raw.end(), fill.begin(), fill.end());
  raw.push_back(1);
  PackStats stats;
  const Bytes packed = PackDictionary(raw, 64, &stats);
  EXPECT_GT(stats.Literals, 0u);
  EXPECT_GT(stats.LiteralRuns, 0u);
  EXPECT_GT(stats.ShortMatches, 0u);
  EXPECT_GT(stats.MediumMatches, 0u);
  EXPECT_GT(stats.LongMatches, 0u);
  EXPECT_GT(stats.Long4096, 0u);
  EXPECT_GT(stats.Long1024, 0u);
  EXPECT_GT(stats.Long256, 0u);
  EXPECT_GT(stats.Long255, 0u);
  Bytes out;
  ASSERT_TRUE(UnpackDictionary(packed, raw.size(), out));
  EXPECT_EQ(out, raw);
}

// Runs of one-, two-, three- and four-byte units, a literal prefix, and a 9000-byte run of 'k'.
// The result must expand back exactly.
TEST(EncodePicture, RunLengthStageUsesEveryUnitSize) {
  Bytes raw = Str("abcdefg");
  raw.insert(raw.end(), 10, 'z');
  for (int i = 0; i < 5; ++i) raw.insert(raw.end(), {'p', 'q'});
  for (int i = 0; i < 5; ++i) raw.insert(raw.end(), {1, 2, 3});
  for (int i = 0; i < 5; ++i) raw.insert(raw.end(), {4, 5, 6, 7});
  raw.insert(raw.end(), 9000, 'k');
  PackStats stats;
  const Bytes runs = PackRuns(raw, &stats);
  EXPECT_GE(stats.Runs, 5u);
  EXPECT_GE(stats.LiteralBlocks, 1u);
  Bytes out;
  ASSERT_TRUE(ExpandRuns(runs, raw.size(), out));
  EXPECT_EQ(out, raw);
}

TEST(Jpeg, RoundTripsApproximatelyAndRefusesDamage) {
  const Bitmap picture = TestPicture(64, 48, 1);
  // Quality 90 on the noisy gradient; decoding is lossy, so only the worst per-channel error is
  // bounded.
  const Bytes jpeg = EncodeJpeg(picture, 90);
  ASSERT_FALSE(jpeg.empty());
  Bitmap out;
  ASSERT_TRUE(DecodeJpeg(jpeg, out));
  ASSERT_EQ(out.Width, 64);
  ASSERT_EQ(out.Height, 48);
  int worst = 0;
  for (size_t i = 0; i < out.Pixels.size(); ++i)
    worst = std::max(worst, std::abs(int(out.Pixels[i]) - int(picture.Pixels[i])));
  EXPECT_LT(worst, 24);

  Bitmap target(2, 2);
  const Bitmap before = target;
  std::string error;
  // Half a stream, text that is not JPEG, and an empty input are all refused. The first two must
  // leave the 2x2 target unchanged.
  EXPECT_FALSE(DecodeJpeg(Bytes(jpeg.begin(), jpeg.begin() + ptrdiff_t(jpeg.size() / 2)), target,
                          &error));
  EXPECT_EQ(target, before);
  EXPECT_FALSE(DecodeJpeg(Str("not a jpeg at all"), target, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(DecodeJpeg({}, target));
  EXPECT_EQ(target, before);
}

}  // namespace
}  // namespace hotaru
