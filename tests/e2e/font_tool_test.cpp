// hotaru-tool font, run as a user runs it.
#include <gtest/gtest.h>

#include "graphics/png_io.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

// Runs hotaru-tool with the given arguments, the binary path put first.
test::RunResult Tool(std::vector<std::string> args) {
  args.insert(args.begin(), HOTARU_TOOL_BIN);
  return test::Run(args);
}

TEST(FontTool, WhichNamesTheInstalledFaceOfEachGameName) {
  // An unknown name such as "Not A Face" is expected to map to IPAMincho, the same face as ＭＳ 明朝.
  auto r = Tool({"font", "which", "ＭＳ 明朝", "ＭＳ ゴシック", "Not A Face"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("ＭＳ 明朝: IPAMincho"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("ＭＳ ゴシック: IPAGothic"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Not A Face: IPAMincho"), std::string::npos) << r.out;
}

TEST(FontTool, RenderDrawsStoryTextInCells) {
  test::TempDir dir;
  auto r = Tool({"font", "render", "「あ」", "abc", "-o", dir / "out.png", "--colour", "2"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto png = DecodePng(test::ReadBytes(dir / "out.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Height, 2 * 32 + 16 + 28);
  int red = 0;
  // Counts pixels whose channel 2 is above 200 and channel 0 below 60; text drawn with colour 2
  // must give more than 30 of them.
  for (int y = 0; y < png->Height; ++y)
    for (int x = 0; x < png->Width; ++x) red += png->At(x, y)[2] > 200 && png->At(x, y)[0] < 60;
  EXPECT_GT(red, 30);
  // A colour of 9 must be refused with a nonzero exit code.
  auto bad = Tool({"font", "render", "x", "-o", dir / "x.png", "--colour", "9"});
  EXPECT_NE(bad.exitCode, 0);
}

}  // namespace
}  // namespace hotaru
