// hotaru-tool gra, run as a user runs it, and the picture commands on the demo's archives.
#include <gtest/gtest.h>

#include "graphics/png_io.h"
#include "resources/picture_codec.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

using test::ReadBytes;
using test::RunResult;
using test::TempDir;
using test::WriteBytes;

RunResult Tool(std::vector<std::string> args) {
  args.insert(args.begin(), HOTARU_TOOL_BIN);
  return test::Run(args);
}

Bitmap Pattern(int w, int h) {
  Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = b.At(x, y);
      p[0] = uint8_t(x * 3), p[1] = uint8_t(y * 5), p[2] = uint8_t((x / 8 + y / 8) % 2 ? 200 : 10);
    }
  return b;
}

Bitmap ReadPng(const std::string& path) {
  auto b = DecodePng(ReadBytes(path));
  EXPECT_TRUE(b) << path;
  return b ? *b : Bitmap{};
}

TEST(GraTool, EncodeInfoDecodeRoundTrip) {
  TempDir dir;
  const Bitmap picture = Pattern(90, 70);
  WriteBytes(dir / "in.png", EncodePng(picture));
  auto encode = Tool({"gra", "encode", dir / "in.png", "-o", dir / "pic.gra", "--rle", "--diff"});
  ASSERT_EQ(encode.exitCode, 0) << encode.err;

  auto info = Tool({"gra", "info", dir / "pic.gra"});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_NE(info.out.find("flags 0xC0 run-length difference"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("width 90"), std::string::npos);
  EXPECT_NE(info.out.find("height 70"), std::string::npos);

  auto decode = Tool({"gra", "decode", dir / "pic.gra", "-o", dir / "out.png"});
  ASSERT_EQ(decode.exitCode, 0) << decode.err;
  EXPECT_EQ(ReadPng(dir / "out.png"), picture);
}

TEST(GraTool, CorruptEntryIsRefusedWithOneLine) {
  TempDir dir;
  Bytes entry = EncodePicture(Pattern(20, 20));
  entry[16 + 1] = 0xC0;  // a long match before anything was written
  entry[16] = 0xFF;
  WriteBytes(dir / "bad.gra", entry);
  auto r = Tool({"gra", "decode", dir / "bad.gra", "-o", dir / "out.png"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("corrupt picture"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
}

TEST(GraTool, DecodesDemoEntriesFromTheArchives) {
  TempDir dir;
  for (const char* name : {"A001", "B001", "M001", "C002"}) {
    auto r = Tool({"gra", "decode", "--archive", std::string(HOTARU_DEMO_DIR) + "/mg_gra.mbl",
                   name, "-o", dir / "out.png"});
    ASSERT_EQ(r.exitCode, 0) << name << r.err;
  }
  auto jpeg = Tool({"gra", "decode", "--archive", std::string(HOTARU_DEMO_DIR) + "/mg_gjp.mbl",
                    "A101", "-o", dir / "jpeg.png"});
  ASSERT_EQ(jpeg.exitCode, 0) << jpeg.err;
  EXPECT_EQ(ReadPng(dir / "jpeg.png").Width, 800);
}

TEST(GraTool, ShowSnapsTheWindowInTheMiddleOfATransition) {
  TempDir dir;
  // Black, then white through the whole-screen cross-fade: 80 ms in, the weight is 24.
  auto mid = Tool({"gra", "show", "--game", HOTARU_DEMO_DIR, "S000,0", "Sggg,9", "--snap-at",
                   "80", "-o", dir / "mid.png"});
  ASSERT_EQ(mid.exitCode, 0) << mid.err;
  EXPECT_EQ(ReadPng(dir / "mid.png").At(400, 300)[0], (255 * 24) >> 8);

  auto end = Tool({"gra", "show", "--game", HOTARU_DEMO_DIR, "S000,0", "Sggg,9", "-o",
                   dir / "end.png"});
  ASSERT_EQ(end.exitCode, 0) << end.err;
  EXPECT_EQ(ReadPng(dir / "end.png").At(400, 300)[0], 255);

  // The dither of slow machines: 10 ms in, only its first step (one pixel of every 4x4 cell)
  // is on the window; the second comes at 30 ms.
  auto dither = Tool({"gra", "show", "--game", HOTARU_DEMO_DIR, "--cpu-level", "0", "S000,0",
                      "Sggg,9", "--snap-at", "10", "-o", dir / "dither.png"});
  ASSERT_EQ(dither.exitCode, 0) << dither.err;
  const Bitmap d = ReadPng(dir / "dither.png");
  EXPECT_EQ(d.At(4, 4)[0], 255);
  EXPECT_EQ(d.At(5, 4)[0], 0);
  EXPECT_EQ(d.At(6, 6)[0], 0);
}

TEST(GraTool, ShowComposesDemoFigures) {
  TempDir dir;
  auto r = Tool({"gra", "show", "--game", HOTARU_DEMO_DIR, "A002,0", "B001,0", "-o",
                 dir / "figure.png"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const Bitmap b = ReadPng(dir / "figure.png");
  // The 400-pixel figure covers x 200 to 599; its body colour shows at the bottom middle.
  EXPECT_EQ(b.At(400, 590)[0], (160 * 255) >> 8);  // body blue 160 under a full mask
}

}  // namespace
}  // namespace hotaru
