/*
 * Converts between Bitmap and in-memory PNG through libpng's simplified API, always as 3-byte BGR
 * rows with the bitmap's stride. Encoding calls the writer twice: first with no buffer, so libpng
 * reports the size it needs, then into a buffer of that size. Decoding reads the header first and
 * refuses oversized images before it allocates the bitmap.
 */
#include "graphics/png_io.h"

#include <png.h>

#include <cstring>

namespace hotaru {

Bytes EncodePng(const Bitmap& bitmap) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(bitmap.Width);
  image.height = png_uint_32(bitmap.Height);
  image.format = PNG_FORMAT_BGR;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.Pixels.data(),
                                 bitmap.Stride(), nullptr))
    return {};
  Bytes out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.Pixels.data(),
                                 bitmap.Stride(), nullptr))
    return {};
  // The second call sets size to the bytes actually written, which can be fewer than the first
  // estimate.
  out.resize(size);
  return out;
}

std::optional<Bitmap> DecodePng(ByteView data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  // The same ceiling as the game's own pictures: a tiny hostile file must not make us set
  // aside hundreds of megabytes.
  constexpr uint64_t kMaxBytes = 64ull << 20;
  // Refuses 0-sized images and any image needing more than 64 MiB of 3-byte pixels: 5000 x 5000
  // needs 75,000,000 bytes and is refused.
  if (image.width == 0 || image.height == 0 ||
      uint64_t(image.width) * image.height * 3 > kMaxBytes) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_BGR;
  Bitmap bitmap(int(image.width), int(image.height));
  // With a background given, libpng composes pixels that have alpha over black when it reduces
  // them to BGR.
  png_color black{0, 0, 0};
  if (!png_image_finish_read(&image, &black, bitmap.Pixels.data(), bitmap.Stride(), nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return bitmap;
}

}  // namespace hotaru
