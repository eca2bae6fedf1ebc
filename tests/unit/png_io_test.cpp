#include "graphics/png_io.h"

#include <gtest/gtest.h>

namespace hotaru {
namespace {

TEST(PngIo, RoundTripKeepsEveryByte) {
  Bitmap b(7, 3);
  for (size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = uint8_t(i * 37 + 11);
  Bytes png = EncodePng(b);
  ASSERT_FALSE(png.empty());
  auto back = DecodePng(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, b);
}

TEST(PngIo, StoresRedGreenBlueInPngOrder) {
  Bitmap b(1, 1);
  b.Fill(0x0000FF);  // red in the game's 0x00BBGGRR order
  EXPECT_EQ(b.Pixels, (std::vector<uint8_t>{0, 0, 255}));  // stored blue, green, red
  auto back = DecodePng(EncodePng(b));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Pixels, b.Pixels);
}

TEST(PngIo, APictureLargerThanTheCeilingIsRefused) {
  // 4800 x 4800 pixels need 69 MB, past the 64 MiB ceiling; the file itself is small.
  Bytes big = EncodePng(Bitmap(4800, 4800));
  ASSERT_FALSE(big.empty());
  EXPECT_LT(big.size(), 1u << 20);
  EXPECT_FALSE(DecodePng(big));
  // Just under the ceiling decodes.
  EXPECT_TRUE(DecodePng(EncodePng(Bitmap(4600, 4600))));
}

TEST(PngIo, GarbageIsRefused) {
  Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(DecodePng(junk));
  EXPECT_FALSE(DecodePng(ByteView()));
}

}  // namespace
}  // namespace hotaru
