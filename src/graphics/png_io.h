// PNG encoding and decoding of bitmaps (24-bit, no alpha), in memory.
#pragma once

#include <optional>

#include "common/bitmap.h"
#include "common/bytes.h"

namespace hotaru {

// A 24-bit RGB PNG of the bitmap.
Bytes EncodePng(const Bitmap& bitmap);
// Any PNG libpng reads (palette, grey, 16-bit, alpha are reduced to 8-bit RGB; alpha is dropped).
// nullopt when the data is not a readable PNG.
std::optional<Bitmap> DecodePng(ByteView data);

}  // namespace hotaru
