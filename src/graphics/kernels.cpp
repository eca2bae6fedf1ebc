/*
 * Implements the byte-wise blends behind the surface effects in three versions: plain loops, SSE2
 * at 16 bytes a step and AVX2 at 32. Each vector loop widens bytes to 16-bit lanes, does the
 * arithmetic there, shifts right by 8 and packs back. It then hands the remaining bytes to the
 * next narrower version, so AVX2 ends in SSE2 and SSE2 in the scalar loop. KernelTable records the
 * versions the processor can run on first use, and Best keeps a pointer to the last one added,
 * through which every public row and surface call goes.
 */
#include "graphics/kernels.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
// Defined only on x86 and x86-64 builds; it gates the SSE2 and AVX2 code and their entries in the
// kernel table.
#define HOTARU_X86 1
#include <immintrin.h>
#endif

namespace hotaru {

// --- Scalar reference ----------------------------------------------------------------------------

namespace scalar {

void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes, int w) {
  // The weights sum to 256, so w = 256 copies x, w = 0 copies y, and w = 128 with x = 200, y = 100
  // gives (25600 + 12800) >> 8 = 150.
  const unsigned wx = unsigned(w), wy = 256u - unsigned(w);
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((x[i] * wx + y[i] * wy) >> 8);
}

void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                    size_t bytes) {
  // The mask weights sum to 255 and the shift is by 8, so m = 255 with s = 200 gives 51000 >> 8 =
  // 199, and m = 0 with d = 255 gives 254.
  for (size_t i = 0; i < bytes; ++i)
    out[i] = uint8_t((d[i] * (255u - m[i]) + s[i] * unsigned(m[i])) >> 8);
}

void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k) {
  // k = 256 leaves bytes as they are; k = 128 with s = 201 gives 25728 >> 8 = 100.
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t((s[i] * unsigned(k)) >> 8);
}

void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(std::min(255u, unsigned(a[i]) + b[i]));
}

void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                        size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) {
    // Done in int so d - m can go below zero before the clamp: d = 100, m = 150, s = 30 gives 0 +
    // 30 = 30.
    const int cleared = std::max(0, int(d[i]) - int(m[i]));
    out[i] = uint8_t(std::min(255, cleared + int(s[i])));
  }
}

}  // namespace scalar

#ifdef HOTARU_X86

// --- SSE2: 16 bytes a step, widened to 16-bit lanes (every product fits: at most 255 x 256) ----

namespace sse2 {

void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes, int w) {
  const __m128i zero = _mm_setzero_si128();
  // w = 256 still fits a signed 16-bit lane, and the sum x * w + y * (256 - w) is at most 65280,
  // below 65536, so the low 16 bits of each product and a logical shift give the exact unsigned
  // result.
  const __m128i wx = _mm_set1_epi16(short(w)), wy = _mm_set1_epi16(short(256 - w));
  size_t i = 0;
  // Fewer than 16 bytes left go to the scalar loop, so any length, 0 included, is handled.
  for (; i + 16 <= bytes; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    // unpacklo with zero widens bytes 0-7, unpackhi bytes 8-15; after the shift every lane is at
    // most 255, so packus returns lo then hi unchanged and in order.
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wx),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wy)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wx),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wy)),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  scalar::CrossFadeRow(x + i, y + i, out + i, bytes - i, w);
}

void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                    size_t bytes) {
  const __m128i zero = _mm_setzero_si128();
  // Gives 255 - m per lane; d * (255 - m) + s * m is at most 255 * 255 = 65025, so the sum fits a
  // 16-bit lane too.
  const __m128i full = _mm_set1_epi16(255);
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    const __m128i mlo = _mm_unpacklo_epi8(mv, zero), mhi = _mm_unpackhi_epi8(mv, zero);
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_sub_epi16(full, mlo)),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(sv, zero), mlo)),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_sub_epi16(full, mhi)),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(sv, zero), mhi)),
        8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  scalar::MaskedBlendRow(d + i, s + i, m + i, out + i, bytes - i);
}

void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i kv = _mm_set1_epi16(short(k));
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(v, zero), kv), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(v, zero), kv), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  scalar::ScaleRow(s + i, out + i, bytes - i, k);
}

void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // No widening needed: adds_epu8 saturates each byte at 255, which is min(255, a + b).
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(av, bv));
  }
  scalar::AddSaturatedRow(a + i, b + i, out + i, bytes - i);
}

void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                        size_t bytes) {
  size_t i = 0;
  for (; i + 16 <= bytes; i += 16) {
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i mv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    // subs_epu8 clamps d - m at 0 and adds_epu8 clamps the sum at 255, the same two clamps as the
    // scalar loop.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_adds_epu8(_mm_subs_epu8(dv, mv), sv));
  }
  scalar::SubtractMaskAddRow(d + i, s + i, m + i, out + i, bytes - i);
}

}  // namespace sse2

// --- AVX2: 32 bytes a step. Unpack and pack both work within 128-bit lanes, so the bytes come
// back in their original order. ----------------------------------------------------------------

namespace avx2 {

// The target attribute lets these functions use AVX2 instructions without building the whole file
// for AVX2; they are reached only through the table entry added when the processor reports AVX2.
#define HOTARU_AVX2 __attribute__((target("avx2")))

HOTARU_AVX2 void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes,
                              int w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wx = _mm256_set1_epi16(short(w)), wy = _mm256_set1_epi16(short(256 - w));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i));
    // Per 128-bit half, lo holds bytes 0-7 and 16-23, hi bytes 8-15 and 24-31, and packus rebuilds
    // each half as its lo part then its hi part, giving bytes 0-15 and 16-31.
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), wx),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wy)),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), wx),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wy)),
        8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  // Fewer than 32 bytes left go to SSE2, which takes one more 16-byte step when it can and then
  // the scalar loop; any processor with AVX2 also has SSE2.
  sse2::CrossFadeRow(x + i, y + i, out + i, bytes - i, w);
}

HOTARU_AVX2 void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m,
                                uint8_t* out, size_t bytes) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i full = _mm256_set1_epi16(255);
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i mv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
    const __m256i mlo = _mm256_unpacklo_epi8(mv, zero), mhi = _mm256_unpackhi_epi8(mv, zero);
    const __m256i lo = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_sub_epi16(full, mlo)),
            _mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), mlo)),
        8);
    const __m256i hi = _mm256_srli_epi16(
        _mm256_add_epi16(
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_sub_epi16(full, mhi)),
            _mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), mhi)),
        8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  sse2::MaskedBlendRow(d + i, s + i, m + i, out + i, bytes - i);
}

HOTARU_AVX2 void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i kv = _mm256_set1_epi16(short(k));
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i lo =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(v, zero), kv), 8);
    const __m256i hi =
        _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(v, zero), kv), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  sse2::ScaleRow(s + i, out + i, bytes - i, k);
}

HOTARU_AVX2 void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out,
                                 size_t bytes) {
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    const __m256i bv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_adds_epu8(av, bv));
  }
  sse2::AddSaturatedRow(a + i, b + i, out + i, bytes - i);
}

HOTARU_AVX2 void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m,
                                    uint8_t* out, size_t bytes) {
  size_t i = 0;
  for (; i + 32 <= bytes; i += 32) {
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i mv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_adds_epu8(_mm256_subs_epu8(dv, mv), sv));
  }
  sse2::SubtractMaskAddRow(d + i, s + i, m + i, out + i, bytes - i);
}

#undef HOTARU_AVX2

}  // namespace avx2

#endif  // HOTARU_X86

// --- Dispatch -----------------------------------------------------------------------------------

namespace {

constexpr RowKernels kScalar = {"scalar", scalar::CrossFadeRow, scalar::MaskedBlendRow,
                                scalar::ScaleRow, scalar::AddSaturatedRow,
                                scalar::SubtractMaskAddRow};
#ifdef HOTARU_X86
constexpr RowKernels kSse2 = {"sse2", sse2::CrossFadeRow, sse2::MaskedBlendRow, sse2::ScaleRow,
                              sse2::AddSaturatedRow, sse2::SubtractMaskAddRow};
constexpr RowKernels kAvx2 = {"avx2", avx2::CrossFadeRow, avx2::MaskedBlendRow, avx2::ScaleRow,
                              avx2::AddSaturatedRow, avx2::SubtractMaskAddRow};
#endif

struct KernelTable {
  // Room for all three versions; count is 1 without x86 and 2 or 3 with it.
  RowKernels all[3];
  int count = 0;
  const RowKernels* best = nullptr;

  KernelTable() {
    all[count++] = kScalar;
#ifdef HOTARU_X86
    all[count++] = kSse2;
    // Fills the processor feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) all[count++] = kAvx2;
#endif
    // The last version added is the widest: scalar, then SSE2, then AVX2 when present.
    best = &all[count - 1];
  }
};

const KernelTable& Table() {
  // Built on the first call; C++ runs the initialisation of a local static once, even with several
  // threads.
  static const KernelTable table;
  return table;
}

// Chosen once; the row calls below go through this pointer.
const RowKernels& Best() {
  // Points into the table's array, which lives until the program ends, so the choice stays fixed
  // after the first call.
  static const RowKernels* best = Table().best;
  return *best;
}

bool SameSize(const Bitmap& a, const Bitmap& b) { return a.Width == b.Width && a.Height == b.Height; }

void MatchSize(const Bitmap& like, Bitmap& out) {
  if (!SameSize(like, out)) out.Resize(like.Width, like.Height);
}

// Widened to size_t before multiplying so a large surface's byte count cannot overflow int;
// 640x480 gives 921600.
size_t PixelBytes(const Bitmap& b) { return size_t(b.Width) * size_t(b.Height) * 3; }

}  // namespace

const char* KernelLevelName() { return Best().Name; }

int AvailableRowKernels(const RowKernels** list) {
  *list = Table().all;
  return Table().count;
}

void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes, int w) {
  Best().CrossFadeRow(x, y, out, bytes, w);
}
void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                    size_t bytes) {
  Best().MaskedBlendRow(d, s, m, out, bytes);
}
void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k) {
  Best().ScaleRow(s, out, bytes, k);
}
void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes) {
  Best().AddSaturatedRow(a, b, out, bytes);
}
void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                        size_t bytes) {
  Best().SubtractMaskAddRow(d, s, m, out, bytes);
}

// Surfaces have no row padding, so a whole surface is one long row.

void CrossFade(const Bitmap& x, const Bitmap& y, int w, Bitmap& out) {
  // Inputs of different sizes leave out untouched; out is resized to x only when it differs.
  if (!SameSize(x, y)) return;
  MatchSize(x, out);
  Best().CrossFadeRow(x.Pixels.data(), y.Pixels.data(), out.Pixels.data(), PixelBytes(x), w);
}

void CrossFadeBlock(const Bitmap& prev, const Bitmap& next, int px, int py, int w, Bitmap& out) {
  // out is not resized here: all three surfaces must already match.
  if (!SameSize(prev, next) || !SameSize(prev, out)) return;
  // The block is clipped to the surface: px = -20 gives columns 0 to 60, and px = 600 on a surface
  // 640 wide gives 600 to 640.
  const int x0 = std::max(px, 0), x1 = std::min(px + 80, prev.Width);
  const int y0 = std::max(py, 0), y1 = std::min(py + 60, prev.Height);
  // An empty width returns early; an empty height just runs the loop zero times.
  if (x0 >= x1) return;
  const auto& k = Best();
  // A block is not contiguous in memory, so each of its rows is a separate kernel call of (x1 -
  // x0) * 3 bytes.
  for (int y = y0; y < y1; ++y)
    k.CrossFadeRow(prev.At(x0, y), next.At(x0, y), out.At(x0, y), size_t(x1 - x0) * 3, w);
}

void MaskedBlend(const Bitmap& d, const Bitmap& s, const Bitmap& m, Bitmap& out) {
  // d, s and m must match; out takes d's size.
  if (!SameSize(d, s) || !SameSize(d, m)) return;
  MatchSize(d, out);
  Best().MaskedBlendRow(d.Pixels.data(), s.Pixels.data(), m.Pixels.data(), out.Pixels.data(),
                        PixelBytes(d));
}

void ScaleRows(const Bitmap& s, int k, Bitmap& out) {
  // With a single input there is nothing to compare: out simply takes s's size.
  MatchSize(s, out);
  Best().ScaleRow(s.Pixels.data(), out.Pixels.data(), PixelBytes(s), k);
}

void AddSaturated(const Bitmap& a, const Bitmap& b, Bitmap& out) {
  if (!SameSize(a, b)) return;
  MatchSize(a, out);
  Best().AddSaturatedRow(a.Pixels.data(), b.Pixels.data(), out.Pixels.data(), PixelBytes(a));
}

}  // namespace hotaru
