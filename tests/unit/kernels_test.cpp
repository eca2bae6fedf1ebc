/*
 * Checks the byte-row blend kernels. Every variant that AvailableRowKernels lists gets the same
 * hand-worked results, and each variant after the first must match the scalar:: reference byte for
 * byte on random rows that start unaligned. The remaining tests cover the free functions: in-place
 * output, whole-surface wrappers equal to one scalar call over all of Pixels, and a block
 * cross-fade that leaves pixels outside its block untouched.
 */
#include "graphics/kernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace hotaru {
namespace {

TEST(Kernels, WorkedNumbers) {
  const RowKernels* list;
  const int count = AvailableRowKernels(&list);
  ASSERT_GE(count, 1);
  for (int v = 0; v < count; ++v) {
    const RowKernels& k = list[v];
    // The variant's Name tags every failure below so a broken vector version is identified.
    SCOPED_TRACE(k.Name);
    // 40 bytes so that the vector body and the scalar tail both see the numbers.
    std::vector<uint8_t> white(40, 255), black(40, 0), out(40);
    // The weight is out of 256 and applies to the first row. 255 * 128 >> 8 gives 127, so 128 is
    // not an exact half of 255. The weight 256 yields the first row unchanged and 0 yields the
    // second.
    k.CrossFadeRow(white.data(), black.data(), out.data(), 40, 128);
    for (uint8_t b : out) EXPECT_EQ(b, 127);
    k.CrossFadeRow(white.data(), black.data(), out.data(), 40, 256);
    for (uint8_t b : out) EXPECT_EQ(b, 255);
    k.CrossFadeRow(white.data(), black.data(), out.data(), 40, 0);
    for (uint8_t b : out) EXPECT_EQ(b, 0);

    std::vector<uint8_t> d(40, 200), s(40, 100);
    // These match (d * (255 - m) + s * m) >> 8. For m = 255 that is 100 * 255 >> 8 = 99, and for m
    // = 128 it is (200 * 127 + 100 * 128) >> 8 = 149. A full mask therefore never reaches s
    // exactly.
    for (auto [m, expected] : {std::pair{255, 99}, {0, 199}, {128, 149}}) {
      std::vector<uint8_t> mask(40, uint8_t(m));
      k.MaskedBlendRow(d.data(), s.data(), mask.data(), out.data(), 40);
      for (uint8_t b : out) EXPECT_EQ(b, expected) << "m=" << m;
    }

    std::vector<uint8_t> a(40, 200), b(40, 100);
    // 200 + 100 would be 300, so every byte saturates at 255 rather than wrapping to 44.
    k.AddSaturatedRow(a.data(), b.data(), out.data(), 40);
    for (uint8_t x : out) EXPECT_EQ(x, 255);

    std::vector<uint8_t> src(40);
    for (int i = 0; i < 40; ++i) src[size_t(i)] = uint8_t(i * 6);
    // The scale uses the same 0..256 range as the cross-fade weight: 256 copies the row exactly
    // and 0 clears it.
    k.ScaleRow(src.data(), out.data(), 40, 256);
    EXPECT_EQ(out, src);
    k.ScaleRow(src.data(), out.data(), 40, 0);
    for (uint8_t x : out) EXPECT_EQ(x, 0);

    std::vector<uint8_t> dd(40, 100), ss(40, 30), mm(40, 120);
    k.SubtractMaskAddRow(dd.data(), ss.data(), mm.data(), out.data(), 40);
    for (uint8_t x : out) EXPECT_EQ(x, 30);  // max(0, 100 - 120) + 30
    // Now 250 + max(0, 100 - 10) = 340, which saturates to 255.
    std::fill(ss.begin(), ss.end(), 250);
    std::fill(mm.begin(), mm.end(), 10);
    k.SubtractMaskAddRow(dd.data(), ss.data(), mm.data(), out.data(), 40);
    for (uint8_t x : out) EXPECT_EQ(x, 255);
  }
}

// Roughly one byte in eight is 0 and one in eight is 255, chosen by the draw's low three bits. The
// rest take bits 8..15 of the same draw.
std::vector<uint8_t> Random(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) {
    // Plenty of the extremes, where rounding and saturation live.
    const uint32_t r = rng();
    b = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : uint8_t(r >> 8);
  }
  return v;
}

// Random lengths 1 through 64 exercise every mix of vector body and scalar tail. Each length gets
// 20 rounds with a fresh weight and fresh data.
TEST(Kernels, VectorVersionsEqualTheReferenceOnEveryShortLength) {
  const RowKernels* list;
  const int count = AvailableRowKernels(&list);
  std::mt19937 rng(1234);
  for (size_t n = 1; n <= 64; ++n) {
    for (int round = 0; round < 20; ++round) {
      // Offsets by one byte so unaligned starts are covered.
      const auto x = Random(rng, n + 1), y = Random(rng, n + 1), m = Random(rng, n + 1);
      // The modulus 257 makes the weight range 0..256 inclusive, taking in both ends.
      const int w = int(rng() % 257);
      std::vector<uint8_t> ref(n), got(n);
      // list[0] is not compared; only the later variants are checked against the scalar functions.
      for (int v = 1; v < count; ++v) {
        const RowKernels& k = list[v];
        SCOPED_TRACE(testing::Message() << k.Name << " n=" << n << " w=" << w);
        scalar::CrossFadeRow(x.data() + 1, y.data() + 1, ref.data(), n, w);
        k.CrossFadeRow(x.data() + 1, y.data() + 1, got.data(), n, w);
        ASSERT_EQ(got, ref);
        scalar::MaskedBlendRow(x.data() + 1, y.data() + 1, m.data() + 1, ref.data(), n);
        k.MaskedBlendRow(x.data() + 1, y.data() + 1, m.data() + 1, got.data(), n);
        ASSERT_EQ(got, ref);
        scalar::ScaleRow(x.data() + 1, ref.data(), n, w);
        k.ScaleRow(x.data() + 1, got.data(), n, w);
        ASSERT_EQ(got, ref);
        scalar::AddSaturatedRow(x.data() + 1, y.data() + 1, ref.data(), n);
        k.AddSaturatedRow(x.data() + 1, y.data() + 1, got.data(), n);
        ASSERT_EQ(got, ref);
        scalar::SubtractMaskAddRow(x.data() + 1, y.data() + 1, m.data() + 1, ref.data(), n);
        k.SubtractMaskAddRow(x.data() + 1, y.data() + 1, m.data() + 1, got.data(), n);
        ASSERT_EQ(got, ref);
      }
    }
  }
}

// The free MaskedBlendRow is given d as both input and output. It must still give what the
// reference writes into a separate buffer.
TEST(Kernels, InPlaceOutputIsAllowed) {
  std::mt19937 rng(5);
  auto d = Random(rng, 100);
  const auto s = Random(rng, 100), m = Random(rng, 100);
  std::vector<uint8_t> ref(100);
  scalar::MaskedBlendRow(d.data(), s.data(), m.data(), ref.data(), 100);
  MaskedBlendRow(d.data(), s.data(), m.data(), d.data(), 100);
  EXPECT_EQ(d, ref);
}

// The surface is screen-sized and filled byte for byte with the same extreme-heavy data as the
// rows.
Bitmap RandomSurface(std::mt19937& rng) {
  Bitmap b(kScreenWidth, kScreenHeight);
  b.Pixels = Random(rng, b.Pixels.size());
  return b;
}

// Each wrapper must equal one scalar row call over the whole Pixels buffer, so the surfaces are
// blended as one contiguous row. out starts empty, and comparing whole Bitmaps means each wrapper
// must also give it the screen size.
TEST(Kernels, WholeSurfacesEqualTheReference) {
  std::mt19937 rng(99);
  const Bitmap x = RandomSurface(rng), y = RandomSurface(rng), m = RandomSurface(rng);
  const size_t n = x.Pixels.size();
  Bitmap out, ref(kScreenWidth, kScreenHeight);

  CrossFade(x, y, 77, out);
  scalar::CrossFadeRow(x.Pixels.data(), y.Pixels.data(), ref.Pixels.data(), n, 77);
  EXPECT_EQ(out, ref);

  MaskedBlend(x, y, m, out);
  scalar::MaskedBlendRow(x.Pixels.data(), y.Pixels.data(), m.Pixels.data(), ref.Pixels.data(), n);
  EXPECT_EQ(out, ref);

  ScaleRows(x, 100, out);
  scalar::ScaleRow(x.Pixels.data(), ref.Pixels.data(), n, 100);
  EXPECT_EQ(out, ref);

  AddSaturated(x, y, out);
  scalar::AddSaturatedRow(x.Pixels.data(), y.Pixels.data(), ref.Pixels.data(), n);
  EXPECT_EQ(out, ref);
}

// The expected block spans x 160..239 and y 120..179. The probes sit on both sides of each edge.
// Inside, prev gets weight 64 and next 192 out of 256. Outside, the 0x010203 fill must survive.
TEST(Kernels, BlockCrossFadeTouchesOnlyItsBlock) {
  std::mt19937 rng(4);
  const Bitmap prev = RandomSurface(rng), next = RandomSurface(rng);
  Bitmap work(kScreenWidth, kScreenHeight);
  work.Fill(0x010203);
  CrossFadeBlock(prev, next, 160, 120, 64, work);
  for (int y : {119, 120, 179, 180}) {
    for (int x : {159, 160, 239, 240}) {
      const bool inside = x >= 160 && x < 240 && y >= 120 && y < 180;
      for (int c = 0; c < 3; ++c) {
        const int expected = inside ? (prev.At(x, y)[c] * 64 + next.At(x, y)[c] * 192) >> 8
                                    : work.At(0, 0)[c];
        EXPECT_EQ(work.At(x, y)[c], expected) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace hotaru
