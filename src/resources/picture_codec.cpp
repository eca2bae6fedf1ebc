/*
 * Converts game picture entries between bytes and bitmaps. An entry is a fixed header followed by
 * a dictionary-packed stream, which holds either the pixels or a run-length stream that expands to
 * them; a per-channel difference step may be layered on top. Decoding runs dictionary unpacking,
 * then run expansion, then undoing differences, and encoding runs the same stages in reverse,
 * sharing the item formats laid out below. JPEG pictures go through libjpeg instead, whose errors
 * are turned into a false or empty result by setjmp and longjmp.
 */
#include "resources/picture_codec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

namespace hotaru {
namespace {

// The error pointer may be null when the caller wants only the true or false result.
void SetError(std::string* error, const char* text) {
  if (error) *error = text;
}

// Copies `length` bytes from `distance` bytes back, byte by byte in effect: when the source
// overlaps the destination the pattern of period `distance` repeats. The caller has checked
// distance <= bytes written and length <= room left.
inline void CopyMatch(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= length) {
    std::memcpy(dst, src, length);
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else if (distance >= 8) {
    size_t j = 0;
    for (; j + 8 <= length; j += 8) std::memcpy(dst + j, src + j, 8);
    for (; j < length; ++j) dst[j] = src[j];
  } else {
    for (size_t j = 0; j < length; ++j) dst[j] = src[j];
  }
}

// CopyMatch for the fast path: may write up to 15 bytes past the match (the caller guarantees
// the room; later items overwrite them).
inline void CopyMatchWide(uint8_t* dst, size_t distance, size_t length) {
  const uint8_t* src = dst - distance;
  // The length is rounded up to whole 16-byte chunks: length 20 at distance 16 writes 32 bytes, 12
  // past the match. Each chunk's source lies wholly before its destination.
  if (distance >= 16) {
    for (size_t j = 0; j < length; j += 16) std::memcpy(dst + j, src + j, 16);
  } else if (distance == 1) {
    std::memset(dst, src[0], length);
  } else if (distance >= 8) {
    // For distances 8 to 15 the chunks are 8 bytes, which overshoots by at most 7.
    for (size_t j = 0; j < length; j += 8) std::memcpy(dst + j, src + j, 8);
  } else {
    for (size_t j = 0; j < length; ++j) dst[j] = src[j];
  }
}

// A group of eight items reads at most a flag byte and 8 x 41 bytes, and writes at most
// 8 x 4096 bytes.
constexpr size_t kGroupInput = 1 + 8 * 41;
// The 41 input bytes per item are the literal-run code plus the 40 bytes the fast path always
// copies. The 16 extra output bytes cover CopyMatchWide's overshoot of up to 15.
constexpr size_t kGroupOutput = 8 * 4096 + 16;

}  // namespace

// Returns nullopt only when the entry is shorter than the header. The fields are taken as stored;
// neither the signature nor the sizes are checked.
std::optional<PictureHeader> ReadPictureHeader(ByteView entry) {
  if (entry.size() < kPictureHeaderSize) return std::nullopt;
  const uint8_t* p = entry.data();
  PictureHeader h;
  h.Signature = ReadU16(p);
  h.Flags = p[2];
  h.BytesPerPixel = p[3];
  h.PackedSize = ReadU32(p + 4);
  h.MiddleSize = ReadU32(p + 8);
  h.Width = ReadU16(p + 12);
  h.Height = ReadU16(p + 14);
  return h;
}

void WritePictureHeader(const PictureHeader& h, uint8_t* out) {
  WriteU16(out, h.Signature);
  out[2] = h.Flags;
  out[3] = h.BytesPerPixel;
  WriteU32(out + 4, h.PackedSize);
  WriteU32(out + 8, h.MiddleSize);
  WriteU16(out + 12, h.Width);
  WriteU16(out + 14, h.Height);
}

// Fills exactly `target` bytes of `out` from items governed by flag bytes: a clear flag bit is one
// literal byte, and a set bit is a code whose first byte u selects the form. Returns false when
// the input ends early or a match reaches before the start of the output or past its end. Input
// left over once the target is reached is ignored.
bool UnpackDictionary(ByteView packed, size_t target, Bytes& out) {
  out.resize(target);
  const uint8_t* in = packed.data();
  const size_t size = packed.size();
  uint8_t* o = out.data();
  size_t p = 0, n = 0;
  unsigned flags = 0;
  int items = 8;  // items governed by the current flag byte so far; 8 = read the next one
  while (n < target) {
    // The fast path starts only at a flag-byte boundary, with room for a worst-case group on both
    // sides, so each item needs only its distance checked.
    if (items == 8 && size - p >= kGroupInput && target - n >= kGroupOutput) {
      // Far from both ends: a whole group without per-item bounds checks.
      unsigned f = in[p++];
      for (int k = 0; k < 8; ++k, f <<= 1) {
        if ((f & 0x80) == 0) {
          o[n++] = in[p++];
          continue;
        }
        const unsigned u = in[p++];
        size_t distance, length;
        // A u below 0x80 with low bits 11 is a literal run of (u >> 2) + 9 bytes, 9 to 40. The
        // fast path copies 40 regardless, and later items overwrite the surplus.
        if (u < 0x80) {
          if ((u & 3) == 3) {
            length = (u >> 2) + 9;
            std::memcpy(o + n, in + p, 40);
            p += length;
            n += length;
            continue;
          }
          // Short match: u = 0x0D gives distance 3 + 1 = 4 and length 1 + 2 = 3. Distances run 1
          // to 32 and lengths 2 to 4.
          distance = (u >> 2) + 1;
          length = (u & 3) + 2;
        } else if ((u & 0xC0) == 0x80) {
          const unsigned b = in[p++];
          // Medium match: u = 0x85 and b = 0x3A give distance 80 + 3 + 1 = 84 and length 10 + 3 =
          // 13. Distances reach 1024 and lengths run 3 to 18.
          distance = ((u & 0x3F) << 4) + (b >> 4) + 1;
          length = (b & 0x0F) + 3;
        } else {
          const unsigned b = in[p], c = in[p + 1];
          p += 2;
          // Long match, with distances up to 16384: c values 0xFD to 0xFF stand for the fixed
          // lengths 256, 1024 and 4096, and any other c for c + 3.
          distance = ((u & 0x3F) << 8) + b + 1;
          length = c == 0xFF ? 4096 : c == 0xFE ? 1024 : c == 0xFD ? 256 : c + 3;
        }
        // The length cannot pass the output end, because the group started with kGroupOutput bytes
        // of room.
        if (distance > n) return false;
        CopyMatchWide(o + n, distance, length);
        n += length;
      }
      continue;
    }
    // Slow path, used near either end: one item per pass, with every read and write
    // bounds-checked.
    if (items == 8) {
      if (p >= size) return false;
      flags = in[p++];
      items = 0;
    }
    // Every item needs at least its first byte, so a flag byte at the very end of the input with
    // nothing after it is refused.
    if (p >= size) return false;
    if ((flags & 0x80) == 0) {
      o[n++] = in[p++];
    } else {
      const unsigned u = in[p++];
      if (u < 0x80 && (u & 3) == 3) {
        const size_t length = (u >> 2) + 9;
        if (length > size - p || length > target - n) return false;
        std::memcpy(o + n, in + p, length);
        p += length;
        n += length;
      } else {
        size_t distance, length;
        if (u < 0x80) {
          distance = (u >> 2) + 1;
          length = (u & 3) + 2;
        } else if ((u & 0xC0) == 0x80) {
          if (p >= size) return false;
          const unsigned b = in[p++];
          distance = ((u & 0x3F) << 4) + (b >> 4) + 1;
          length = (b & 0x0F) + 3;
        } else {
          if (size - p < 2) return false;
          const unsigned b = in[p], c = in[p + 1];
          p += 2;
          distance = ((u & 0x3F) << 8) + b + 1;
          length = c == 0xFF ? 4096 : c == 0xFE ? 1024 : c == 0xFD ? 256 : c + 3;
        }
        if (distance > n || length > target - n) return false;
        CopyMatch(o + n, distance, length);
        n += length;
      }
    }
    // Moves the next item's bit to the top; after eight items, the next pass reads a new flag
    // byte.
    flags = (flags << 1) & 0xFF;
    ++items;
  }
  return true;
}

// Expands a run-length stream into exactly `target` bytes. A code below 0x80 is a block of c + 1
// literal bytes (1 to 128); any other code is a run repeating a unit of 1 to 4 bytes. Returns
// false when the input ends before the output is full, or when a literal block would pass either
// end.
bool ExpandRuns(ByteView input, size_t target, Bytes& out) {
  out.resize(target);
  const uint8_t* in = input.data();
  const size_t size = input.size();
  uint8_t* o = out.data();
  size_t p = 0, n = 0;
  while (n < target) {
    if (p >= size) return false;
    const unsigned c = in[p++];
    if (c < 0x80) {
      const size_t length = (c & 0x7F) + 1;
      if (length > size - p || length > target - n) return false;
      std::memcpy(o + n, in + p, length);
      p += length;
      n += length;
    } else {
      if (p >= size) return false;
      // Example: c = 0xA1 with next byte 0x03 gives count (1 << 8) + 3 + 1 = 260 and unit ((0xA1
      // >> 5) & 3) + 1 = 2, so 520 bytes.
      size_t count = (size_t(c & 0x1F) << 8) + in[p++] + 1;
      const size_t unit = ((c >> 5) & 3) + 1;
      if (unit > size - p) return false;
      // A run passing the end of the image is cut to the whole units that still fit.
      if (count * unit > target - n) count = (target - n) / unit;
      // With 5 bytes left and unit 2, the count drops to 2 and 1 byte is left for the next code.
      // With less than one unit left, the count is 0, nothing is written, and only the unit bytes
      // are consumed.
      if (count > 0) {
        std::memcpy(o + n, in + p, unit);
        // The first unit comes from the input; the rest repeat it with period `unit`.
        CopyMatch(o + n + unit, unit, count * unit - unit);
      }
      p += unit;
      n += count * unit;
    }
  }
  return true;
}

// Reverses ApplyDifferences with a running sum per colour channel, stride 3, modulo 256. Stored
// bytes 10, 5 and 250 of one channel in three pixels become 10, 15 and 9. Any 1 or 2 bytes past
// the last whole pixel get the sums of channels 0 and 1.
void UndoDifferences(uint8_t* data, size_t size) {
  uint8_t a0 = 0, a1 = 0, a2 = 0;
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    a0 = data[i] = uint8_t(data[i] + a0);
    a1 = data[i + 1] = uint8_t(data[i + 1] + a1);
    a2 = data[i + 2] = uint8_t(data[i + 2] + a2);
  }
  if (i < size) data[i] = uint8_t(data[i] + a0);
  if (i + 1 < size) data[i + 1] = uint8_t(data[i + 1] + a1);
}

// Works from the end backwards, so each byte subtracts the original, not yet differenced, byte
// three places earlier. The first three bytes stay as they are.
void ApplyDifferences(uint8_t* data, size_t size) {
  for (size_t i = size; i-- > 3;) data[i] = uint8_t(data[i] - data[i - 3]);
}

// Checks the header before any unpacking, then runs the stages in decode order. On failure `out`
// is left untouched and `error` gets a short reason.
bool DecodePicture(ByteView entry, Bitmap& out, std::string* error) {
  const auto header = ReadPictureHeader(entry);
  if (!header) return SetError(error, "truncated header"), false;
  if (header->BytesPerPixel != 3) return SetError(error, "bytes per pixel is not 3"), false;
  // Width and height are 16-bit values: 100 by 50 gives 15000 bytes.
  const size_t total = size_t(header->Width) * header->Height * 3;
  if (total == 0) return SetError(error, "empty picture"), false;
  if (total > kMaxPictureBytes) return SetError(error, "picture too large"), false;
  // The subtraction cannot wrap, because ReadPictureHeader has already ensured the entry holds the
  // whole header. Bytes after the packed stream are ignored.
  if (header->PackedSize > entry.size() - kPictureHeaderSize)
    return SetError(error, "truncated packed stream"), false;
  const ByteView packed = entry.subspan(kPictureHeaderSize, header->PackedSize);

  Bytes raw;
  if (header->Flags & kPictureRunLength) {
    // A run-length stream is at most 3 bytes per output byte (one-byte runs of one unit).
    const size_t middle = header->MiddleSize;
    // The middle size sets how much the dictionary stage allocates and must fill, so it is bounded
    // before use.
    if (middle == 0 || middle > kMaxPictureBytes || middle > total * 3 + 1024)
      return SetError(error, "bad middle size"), false;
    Bytes runs;
    if (!UnpackDictionary(packed, middle, runs)) return SetError(error, "bad packed stream"), false;
    if (!ExpandRuns(runs, total, raw)) return SetError(error, "bad run-length stream"), false;
  } else if (!UnpackDictionary(packed, total, raw)) {
    return SetError(error, "bad packed stream"), false;
  }
  // Differences come off last because the encoder applies them first.
  if (header->Flags & kPictureDifference) UndoDifferences(raw.data(), raw.size());

  out.Width = header->Width;
  out.Height = header->Height;
  out.Pixels = std::move(raw);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Encoder

namespace {

// A long code's distance field gives 1 to 16384, and its largest length form is 4096.
constexpr size_t kMaxDistance = 16384;
constexpr size_t kMaxMatch = 4096;
constexpr int kHashBits = 15;

// Multiplicative hash of three bytes; the top kHashBits bits index the 32768 chain heads.
inline uint32_t Hash3(const uint8_t* p) {
  const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
  return (v * 2654435761u) >> (32 - kHashBits);
}

// Writes items and their interleaved flag bytes: each flag byte governs the next eight items,
// top bit first; a set bit marks a code item.
class ItemWriter {
 public:
  ItemWriter(Bytes& out, PackStats& stats) : stats(stats), out_(out) {}
  PackStats& stats;
  // A flag byte is pushed just before the first of its eight items and patched as those items
  // arrive. This matches the decoder, which reads a flag byte whenever eight items have passed.
  void Begin(bool code) {
    if (items_ == 8) {
      flagPos_ = out_.size();
      out_.push_back(0);
      items_ = 0;
    }
    if (code) out_[flagPos_] |= uint8_t(0x80 >> items_);
    ++items_;
  }
  Bytes& out() { return out_; }

 private:
  Bytes& out_;
  size_t flagPos_ = 0;
  int items_ = 8;
};

// A literal run costs one code byte for 9 to 40 bytes. When fewer than 9 bytes are left, they go
// out as single literals, each with its own flag bit.
void EmitLiterals(ItemWriter& w, const uint8_t* data, size_t count) {
  Bytes& out = w.out();
  while (count >= 9) {
    // Runs of 9 to 40 bytes; leave at least 9 for a last run when the rest is only a bit longer.
    size_t length = std::min<size_t>(count, 40);
    // Example: 45 bytes give a run of 36 and then one of 9, rather than 40 followed by 5 single
    // literals; 50 bytes give 40 and 10.
    if (count > 40 && count - 40 < 9) length = count - 9;
    w.Begin(true);
    ++w.stats.LiteralRuns;
    out.push_back(uint8_t(((length - 9) << 2) | 3));
    out.insert(out.end(), data, data + length);
    data += length;
    count -= length;
  }
  for (size_t i = 0; i < count; ++i) {
    w.Begin(false);
    ++w.stats.Literals;
    out.push_back(data[i]);
  }
}

// Emits one match code for a match of `length` (>= 2) at `distance`; returns the length the
// code covers (long matches above 255 are cut to the longest form that fits).
size_t EmitMatch(ItemWriter& w, size_t distance, size_t length) {
  Bytes& out = w.out();
  const size_t d = distance - 1;
  w.Begin(true);
  // The forms never collide. A short code has d at most 31 and low bits at most 2, so it never
  // shows the literal-run bits 11. A medium first byte falls in 0x80 to 0xBF, and a long one in
  // 0xC0 to 0xFF.
  if (distance <= 32 && length <= 4) {
    ++w.stats.ShortMatches;
    out.push_back(uint8_t((d << 2) | (length - 2)));
    return length;
  }
  if (distance <= 1024 && length <= 18) {
    ++w.stats.MediumMatches;
    out.push_back(uint8_t(0x80 | (d >> 4)));
    out.push_back(uint8_t(((d & 0x0F) << 4) | (length - 3)));
    return length;
  }
  uint8_t c;
  ++w.stats.LongMatches;
  // A long match that the fixed forms cannot cover is cut: 700 bytes at distance 5000 emits 256,
  // and the next search picks up the rest. Lengths 253 to 255 give c at most 252, clear of the
  // markers.
  if (length >= 4096) {
    length = 4096, c = 0xFF, ++w.stats.Long4096;
  } else if (length >= 1024) {
    length = 1024, c = 0xFE, ++w.stats.Long1024;
  } else if (length >= 256) {
    length = 256, c = 0xFD, ++w.stats.Long256;
  } else {
    c = uint8_t(length - 3);
    if (length == 255) ++w.stats.Long255;
  }
  out.push_back(uint8_t(0xC0 | (d >> 8)));
  out.push_back(uint8_t(d & 0xFF));
  out.push_back(c);
  return length;
}

}  // namespace

// Greedy parse: at each position, take the longest match among up to chainLimit earlier positions
// with the same hash; failing that, a two-byte short match; failing that, a literal. Every
// position, including those inside matches, goes into the hash chains so later matches can refer
// to it.
Bytes PackDictionary(ByteView raw, int chainLimit, PackStats* stats) {
  PackStats local;
  const uint8_t* data = raw.data();
  const size_t size = raw.size();
  Bytes out;
  out.reserve(size / 2 + 64);
  ItemWriter w(out, stats ? *stats : local);
  std::vector<int32_t> head(size_t(1) << kHashBits, -1);
  std::vector<int32_t> prev(size, -1);
  auto insert = [&](size_t i) {
    if (i + 3 > size) return;
    const uint32_t h = Hash3(data + i);
    prev[i] = head[h];
    head[h] = int32_t(i);
  };

  size_t i = 0, literalStart = 0;
  while (i < size) {
    size_t bestLength = 0, bestDistance = 0;
    const size_t maxLength = std::min(kMaxMatch, size - i);
    if (maxLength >= 3) {
      int budget = chainLimit;
      // Chains run from the newest position to older ones, so once a candidate is farther than
      // kMaxDistance, every later one is too. A chainLimit of 0 or less searches nothing.
      for (int32_t j = head[Hash3(data + i)]; j >= 0 && budget-- > 0; j = prev[size_t(j)]) {
        const size_t distance = i - size_t(j);
        if (distance > kMaxDistance) break;
        const uint8_t* a = data + j;
        const uint8_t* b = data + i;
        // A candidate that differs at the current best length cannot beat it, so it is skipped
        // without a full compare.
        if (bestLength < maxLength && a[bestLength] != b[bestLength]) continue;
        size_t length = 0;
        while (length < maxLength && a[length] == b[length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
          if (length == maxLength) break;
        }
      }
    }
    // A two-byte match is looked for only within 32 bytes, since only the one-byte short form
    // makes it worth emitting.
    if (bestLength < 3) {
      // Two bytes repeated from close by still fit a one-byte short match.
      bestLength = 0;
      if (maxLength >= 2) {
        for (size_t distance = 1; distance <= 32 && distance <= i; ++distance) {
          if (data[i - distance] == data[i] && data[i - distance + 1] == data[i + 1]) {
            bestLength = 2;
            bestDistance = distance;
            break;
          }
        }
      }
    }
    if (bestLength == 0) {
      insert(i);
      ++i;
      continue;
    }
    // Pending literals are flushed before the match so that items stay in input order.
    EmitLiterals(w, data + literalStart, i - literalStart);
    const size_t covered = EmitMatch(w, bestDistance, bestLength);
    for (size_t k = 0; k < covered; ++k) insert(i + k);
    i += covered;
    literalStart = i;
  }
  EmitLiterals(w, data + literalStart, size - literalStart);
  return out;
}

// Run-length encoder matching ExpandRuns. At each position it tries units of 1 to 4 bytes and
// counts repeats up to 8192. It takes a run only when the bytes covered exceed the code's 2 + unit
// bytes by at least 2; the strict comparison keeps the smaller unit on ties.
Bytes PackRuns(ByteView raw, PackStats* stats) {
  PackStats local;
  PackStats& st = stats ? *stats : local;
  const uint8_t* data = raw.data();
  const size_t size = raw.size();
  Bytes out;
  out.reserve(size + size / 64 + 16);
  auto flushLiterals = [&](size_t from, size_t to) {
    while (from < to) {
      const size_t length = std::min<size_t>(128, to - from);
      ++st.LiteralBlocks;
      // A block code is length - 1, from 0 to 127, which keeps it below 0x80 as ExpandRuns
      // requires.
      out.push_back(uint8_t(length - 1));
      out.insert(out.end(), data + from, data + from + length);
      from += length;
    }
  };
  size_t i = 0, literalStart = 0;
  while (i < size) {
    size_t bestUnit = 0, bestCount = 0;
    long bestGain = 1;  // bytes saved over storing the covered bytes as literals
    for (size_t unit = 1; unit <= 4 && i + 2 * unit <= size; ++unit) {
      size_t count = 1;
      while (count < 8192 && i + (count + 1) * unit <= size &&
             std::memcmp(data + i + count * unit, data + i, unit) == 0)
        ++count;
      // Example: AAAAA with unit 1 saves 5 - 3 = 2 and becomes a run, while AAAA saves only 1 and
      // stays literal; ABABAB with unit 2 saves 6 - 4 = 2.
      const long gain = long(count * unit) - long(2 + unit);
      if (count >= 2 && gain > bestGain) {
        bestGain = gain;
        bestUnit = unit;
        bestCount = count;
      }
    }
    if (bestUnit == 0) {
      ++i;
      continue;
    }
    flushLiterals(literalStart, i);
    ++st.Runs;
    const size_t c = bestCount - 1;
    // The count minus one, at most 8191, is split into 5 bits in the code byte and 8 bits in the
    // next byte.
    out.push_back(uint8_t(0x80 | ((bestUnit - 1) << 5) | (c >> 8)));
    out.push_back(uint8_t(c & 0xFF));
    out.insert(out.end(), data + i, data + i + bestUnit);
    i += bestCount * bestUnit;
    literalStart = i;
  }
  flushLiterals(literalStart, size);
  return out;
}

// Copies exactly Width x Height x 3 pixel bytes, then applies the stages in encode order. With
// run-length on, the run stream's size goes into MiddleSize so the decoder knows how much the
// dictionary stage must yield. Statistics from both passes add into the same `stats`.
Bytes EncodePicture(const Bitmap& picture, const PictureEncodeOptions& options,
                    PackStats* stats) {
  Bytes raw(picture.Pixels.begin(),
            picture.Pixels.begin() + ptrdiff_t(size_t(picture.Width) * picture.Height * 3));
  if (options.Difference) ApplyDifferences(raw.data(), raw.size());
  PictureHeader header;
  header.Signature = options.Signature;
  header.Width = uint16_t(picture.Width);
  header.Height = uint16_t(picture.Height);
  Bytes packed;
  if (options.RunLength) {
    const Bytes runs = PackRuns(raw, stats);
    header.MiddleSize = uint32_t(runs.size());
    packed = PackDictionary(runs, options.ChainLimit, stats);
  } else {
    packed = PackDictionary(raw, options.ChainLimit, stats);
  }
  header.Flags = uint8_t((options.RunLength ? kPictureRunLength : 0) |
                         (options.Difference ? kPictureDifference : 0));
  header.PackedSize = uint32_t(packed.size());
  Bytes entry(kPictureHeaderSize + packed.size());
  WritePictureHeader(header, entry.data());
  std::copy(packed.begin(), packed.end(), entry.begin() + kPictureHeaderSize);
  return entry;
}

// ---------------------------------------------------------------------------------------------
// JPEG through libjpeg's IJG interface. libjpeg reports errors through a callback that must not
// return; ours jumps back to the decoding function, which then refuses the picture.

namespace {

// mgr comes first so that the error-manager pointer libjpeg passes to the callbacks can be cast
// back to the whole struct.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  // The message is formatted before the jump, while cinfo still holds the failing message code.
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings that mean the compressed data are damaged or cut short: the picture is refused
// rather than shown with grey or garbled blocks.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
  // libjpeg passes -1 for warnings. Trace messages (level 0 and up) and all other warnings are
  // dropped without any output.
  if (level != -1) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
      JpegErrorExit(cinfo);
    default:
      break;
  }
}

void InitJpegError(JpegError& err) {
  jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegErrorExit;
  err.mgr.emit_message = JpegEmitMessage;
  err.message[0] = 0;
}

// Decodes one picture with a decompressor that exists already. On any failure the decompressor
// is reset for the next picture and false returned; `picture` may then hold part of the frame.
// It is resized only when the picture's size differs, so a decoder of frames of one size
// allocates nothing after the first.
bool RunJpegDecode(jpeg_decompress_struct& cinfo, JpegError& err, ByteView data, Bitmap& picture,
                   std::string* error) {
  if (data.empty()) return SetError(error, "empty JPEG"), false;
  // setjmp must come before any libjpeg call that can fail. After a jump, jpeg_abort_decompress
  // returns the decompressor to idle so the same object can take the next picture.
  if (setjmp(err.jump)) {
    jpeg_abort_decompress(&cinfo);
    if (error) *error = err.message;
    return false;
  }
  jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);
  // Only one or three components are accepted. The output is requested as three bytes per pixel in
  // blue, green, red order.
  if (cinfo.num_components != 1 && cinfo.num_components != 3) {
    jpeg_abort_decompress(&cinfo);
    return SetError(error, "unsupported JPEG colour space"), false;
  }
  cinfo.out_color_space = JCS_EXT_BGR;
  jpeg_calc_output_dimensions(&cinfo);
  // The output dimensions are computed before decompression starts, so an oversized frame is
  // refused before the bitmap is resized. Each side must also stay within 65535.
  if (size_t(cinfo.output_width) * cinfo.output_height * 3 > kMaxPictureBytes ||
      cinfo.output_width > 65535 || cinfo.output_height > 65535) {
    jpeg_abort_decompress(&cinfo);
    return SetError(error, "picture too large"), false;
  }
  jpeg_start_decompress(&cinfo);
  if (picture.Width != int(cinfo.output_width) || picture.Height != int(cinfo.output_height))
    picture.Resize(int(cinfo.output_width), int(cinfo.output_height));
  // Rows are decoded straight into the bitmap, one scanline per call.
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = picture.Row(int(cinfo.output_scanline));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

// Uses a fresh decompressor for each call and destroys it whether or not decoding succeeded.
bool DecodeJpeg(ByteView data, Bitmap& out, std::string* error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  InitJpegError(err);
  cinfo.err = &err.mgr;
  jpeg_create_decompress(&cinfo);
  Bitmap picture;  // built here and moved out only on success
  const bool ok = RunJpegDecode(cinfo, err, data, picture, error);
  jpeg_destroy_decompress(&cinfo);
  if (ok) out = std::move(picture);
  return ok;
}

// Held on the heap, so the address of err, which cinfo.err points to, stays fixed for the
// decompressor's whole lifetime.
struct JpegDecoder::Impl {
  jpeg_decompress_struct cinfo;
  JpegError err;
  Bitmap picture;
};

JpegDecoder::JpegDecoder() : impl_(std::make_unique<Impl>()) {
  InitJpegError(impl_->err);
  impl_->cinfo.err = &impl_->err.mgr;
  jpeg_create_decompress(&impl_->cinfo);
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&impl_->cinfo); }

// Returns the decoder's own bitmap, which the next Decode call overwrites, or nullptr on failure.
const Bitmap* JpegDecoder::Decode(ByteView data, std::string* error) {
  return RunJpegDecode(impl_->cinfo, impl_->err, data, impl_->picture, error) ? &impl_->picture
                                                                              : nullptr;
}

// Returns an empty result on any libjpeg error. jpeg_mem_dest has libjpeg allocate the output
// buffer, which is released here with free on both the success and the error path.
Bytes EncodeJpeg(const Bitmap& picture, int quality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  InitJpegError(err);
  cinfo.err = &err.mgr;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(picture.Width);
  cinfo.image_height = JDIMENSION(picture.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  // TRUE limits the quantization tables to baseline values.
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // libjpeg takes non-const rows; the compressor only reads them.
    JSAMPROW row = const_cast<uint8_t*>(picture.Row(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  Bytes result(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return result;
}

}  // namespace hotaru
