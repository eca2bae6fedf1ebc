// Pixel kernels: every per-pixel blend of the graphics code. Rows of 24-bit bitmaps are treated
// as plain byte arrays (every channel alike), so a length is a byte count and a kernel never
// looks at pixel boundaries. The arithmetic is exact:
//   CrossFade     r = (x * w + y * (256 - w)) >> 8          w = 0..256
//   MaskedBlend   r = (d * (255 - m) + s * m) >> 8          m = mask byte
//   ScaleRows     r = (s * k) >> 8                          k = 0..256
//   AddSaturated  r = min(255, a + b)
//   SubtractMaskAdd  r = min(255, max(0, d - m) + s)   (figure merge without the vector unit)
//
// The public functions run the fastest version the processor has (AVX2 chosen at run time,
// SSE2 on every x86-64, plain C++ elsewhere); `scalar::` holds the plain reference that every
// vector version must equal byte for byte. Outputs may be the same array as an input.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/bitmap.h"

namespace hotaru {

// Name of the vector version in use ("avx2", "sse2" or "scalar"), for traces and benchmarks.
const char* KernelLevelName();

// --- Rows --------------------------------------------------------------------------------------
// out = (x * w + y * (256 - w)) >> 8: x carries the weight.
void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes, int w);
// out = (d * (255 - m) + s * m) >> 8.
void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                    size_t bytes);
// out = (s * k) >> 8.
void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k);
// out = min(255, a + b).
void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes);
// out = min(255, max(0, d - m) + s).
void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                        size_t bytes);

// --- Whole surfaces (all operands the same size as out; out is resized when it differs) -------
// X weighted w, Y weighted 256 - w.
void CrossFade(const Bitmap& x, const Bitmap& y, int w, Bitmap& out);
// One 80x60-pixel block at pixel (px, py): `prev` weighted w, `next` weighted 256 - w, written
// to the same block of `out`. The block is clipped to the surfaces.
void CrossFadeBlock(const Bitmap& prev, const Bitmap& next, int px, int py, int w, Bitmap& out);
void MaskedBlend(const Bitmap& d, const Bitmap& s, const Bitmap& m, Bitmap& out);
void ScaleRows(const Bitmap& s, int k, Bitmap& out);
void AddSaturated(const Bitmap& a, const Bitmap& b, Bitmap& out);

// The plain versions: the reference for the arithmetic above.
namespace scalar {
void CrossFadeRow(const uint8_t* x, const uint8_t* y, uint8_t* out, size_t bytes, int w);
void MaskedBlendRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                    size_t bytes);
void ScaleRow(const uint8_t* s, uint8_t* out, size_t bytes, int k);
void AddSaturatedRow(const uint8_t* a, const uint8_t* b, uint8_t* out, size_t bytes);
void SubtractMaskAddRow(const uint8_t* d, const uint8_t* s, const uint8_t* m, uint8_t* out,
                        size_t bytes);
}  // namespace scalar

// A named set of row kernels, so tests can run every version the machine has.
struct RowKernels {
  const char* Name;
  void (*CrossFadeRow)(const uint8_t*, const uint8_t*, uint8_t*, size_t, int);
  void (*MaskedBlendRow)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, size_t);
  void (*ScaleRow)(const uint8_t*, uint8_t*, size_t, int);
  void (*AddSaturatedRow)(const uint8_t*, const uint8_t*, uint8_t*, size_t);
  void (*SubtractMaskAddRow)(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, size_t);
};
// Every version this processor can run, the scalar reference first.
int AvailableRowKernels(const RowKernels** list);

}  // namespace hotaru
