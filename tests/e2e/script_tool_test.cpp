// The script commands of hotaru-tool, run as a user runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

#include "support/test_support.h"

namespace hotaru {
namespace {

using test::ReadBytes;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The tool's path comes from the build, so the tests run the binary that was just built.
const std::string kTool = HOTARU_TOOL_BIN;

// The source covers a comment, a label, a name line, quoted text, a blank line, a page wait and a
// call into another file, and it must come back unchanged.
TEST(ScriptTool, CompileAndDecompileRoundTripJapaneseText) {
  TempDir dir;
  const std::string source =
      "; 第一話\n:start\n>ほたる\n「夏の夜、川辺に光が舞う。」\n\n\\\n*call sub:entry\n";
  WriteFile(dir / "main.txt", source);
  auto compiled = test::Run({kTool, "script", "compile", dir / "main.txt", "-o", dir / "main.bin"});
  ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
  const Bytes bytes = ReadBytes(dir / "main.bin");
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.back(), 0);
  // One zero byte per source line: seven lines, seven zeros, with the last byte of the entry being
  // a zero.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 7);
  // "「" is 0x81 0x75 in Shift-JIS.
  const Bytes bracket = {0x81, 0x75};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), bracket.begin(), bracket.end()), bytes.end());

  auto toFile = test::Run({kTool, "script", "decompile", dir / "main.bin", "-o", dir / "back.txt"});
  ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
  EXPECT_EQ(ReadFile(dir / "back.txt"), source);
  auto toStdout = test::Run({kTool, "script", "decompile", dir / "main.bin"});
  ASSERT_EQ(toStdout.exitCode, 0) << toStdout.err;
  EXPECT_EQ(toStdout.out, source);
}

TEST(ScriptTool, CompileRefusesWhatTheGameCannotHold) {
  TempDir dir;
  WriteFile(dir / "bad.txt", "ok\n絵😀\n" + std::string(300, 'x') + "\n");
  auto r = test::Run({kTool, "script", "compile", dir / "bad.txt", "-o", dir / "bad.bin"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("bad.txt:2: U+1F600"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("bad.txt:3: line is 300 bytes"), std::string::npos) << r.err;
  // A failed compile leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.bin"));
}

TEST(ScriptTool, CheckReportsEveryKindOfErrorWithFileAndLine) {
  TempDir dir;
  WriteFile(dir / "main.txt",
            ":top\n"
            "*gra A01\n"
            "*dance\n"
            "*go bottom\n"
            "*if (V001=1) nowhere\n"
            "*call side:absent\n"
            "*chain side:here\n"
            "雪だるま☃\n" +
                std::string(256, 'a') + "\n" +
                "{:open\n"
                "{\n");
  WriteFile(dir / "side.txt", ":here\n*end\n");
  auto r = test::Run({kTool, "script", "check", dir / "main.txt", dir / "side.txt"});
  EXPECT_NE(r.exitCode, 0);
  const std::string main = dir / "main.txt";
  for (const std::string& expected : {
           main + ":3: unknown command 'dance'",
           main + ":4: label 'bottom' does not exist",
           main + ":5: label 'nowhere' does not exist",
           main + ":6: label 'absent' in side does not exist",
           main + ":8: U+2603",
           main + ":9: line is 256 bytes in Shift-JIS (at most 255)",
           main + ":10: block '{:open' has no end",
           main + ":11: block '{' has no end",
       }) {
    EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
  }
  EXPECT_EQ(r.out.find(":7:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("side.txt:"), std::string::npos) << r.out;
  // The list goes to stdout and the count of problems to stderr.
  EXPECT_NE(r.err.find("8 problems"), std::string::npos) << r.err;

  // A file with no problems exits with 0 and prints nothing.
  auto clean = test::Run({kTool, "script", "check", dir / "side.txt"});
  EXPECT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  EXPECT_EQ(clean.out, "");
}

TEST(ScriptTool, CheckReadsDefinitionListsByTheirOwnGrammar) {
  TempDir dir;
  // The hot-area list, with blank lines (skipped) and one fault; a script beside it.
  WriteFile(dir / "map.txt", ":ROOM\n\n2\ndoor,1,2,3,4\n\n#box,1,2,3,4,5,6,7,x\n");
  WriteFile(dir / "main.txt", "*clickmap ROOM\n{door\n{#box\n}\n");
  auto r = test::Run({kTool, "script", "check", dir / "map.txt", dir / "main.txt"});
  // Problems give exit code 1; stdout holds exactly the one report, so the hot-area names used in
  // main.txt are accepted.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, dir / "map.txt" + ":6: field 9 'x' is not a number (read as 0)\n");
  EXPECT_NE(r.err.find("1 problem found"), std::string::npos) << r.err;

  // The lists whose grammar the check does not know are named and passed over, not taken for
  // scripts ("unknown command" on every line).
  WriteFile(dir / "mapctrl.txt", ":POS\n0,10,20\n1,1,0,room,*\n:END\n");
  // Exit code 0: a passed-over list is not a problem.
  auto other = test::Run({kTool, "script", "check", dir / "mapctrl.txt"});
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(other.out.find("the definition list \"mapctrl\" of the map screen, not a script"),
            std::string::npos)
      << other.out;
}

TEST(ScriptTool, CommandsSayWhatTheirInputIsWhenItIsNotTheirs) {
  TempDir dir;
  WriteFile(dir / "main.txt", "*gra A01\n");
  ASSERT_EQ(
      test::Run({kTool, "script", "compile", dir / "main.txt", "-o", dir / "main.bin"}).exitCode,
      0);
  // A compiled entry given to the check: one line, not a complaint for every byte.
  auto r = test::Run({kTool, "script", "check", dir / "main.bin"});
  // The whole of stdout is this one line, with exit code 1.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, dir / "main.bin" +
                       " is a compiled script entry, not a script source; decompile it first "
                       "(hotaru-tool script decompile)\n");
}

}  // namespace
}  // namespace hotaru
