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

TEST(PngIo, GarbageIsRefused) {
  Bytes junk = {0x89, 'P', 'N', 'G', 1, 2, 3};
  EXPECT_FALSE(DecodePng(junk));
  EXPECT_FALSE(DecodePng(ByteView()));
}

}  // namespace
}  // namespace hotaru
