// hotaru-tool save, run as a tester runs it on a slot, save0.dat and kaiso.dat.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/test_support.h"
#include "system/save_codec.h"

namespace hotaru {
namespace {

// Runs the tool's save info command with the given arguments after the subcommand and parses
// stdout as JSON; on a failed run it returns an empty value, so the caller's checks fail one by
// one instead of the parser throwing on output that is not JSON.
nlohmann::json Info(std::vector<std::string> args) {
  args.insert(args.begin(), {HOTARU_TOOL_BIN, "save", "info"});
  const test::RunResult r = test::Run(args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json{};
}

TEST(SaveTool, ASlotAsReadableJson) {
  test::TempDir dir;
  SaveFile f;
  f.Header = FormatSaveHeader({2024, 8, 15, 7, 5, 0}, 4, "\x8a\x43", true);  // 海
  f.Values[1] = 5;
  f.SystemValues[5] = 2;
  f.StoryFlags[0] = 0x09;  // F000 and F003
  // All eight bits of one byte are set, so the tool counts 8 read marks.
  f.ReadMarks[1] = 0xFF;
  f.Registers.ClickWait = 1;
  f.Registers.BacklogCount = 1;
  f.Registers.BacklogWritePos = 60;
  const char line[] = "\x82\xa0\x82\xa2";  // あい
  std::copy_n(line, 4, f.Backlog.begin());
  SetNameField(f.Names.CurrentScript, "day1");
  SetNameField(f.Names.NamePlate, "\x88\xa8");  // 葵
  SetNameField(f.NameSlots[0], "vu");
  test::WriteBytes(dir / "save01.dat", EncodeSaveFile(f));

  // The encoder writes a whole slot, so the tool reports 35682 bytes even though most fields were
  // left at their defaults.
  auto j = Info({dir / "save01.dat"});
  EXPECT_EQ(j["size"], 35682);
  EXPECT_EQ(j["header"]["date"], "2024/08/15 07:05:00");
  EXPECT_EQ(j["header"]["day"], "８月１５日（金）");
  EXPECT_EQ(j["header"]["title"], "海(Map)");
  // The V map lists only V001, the one value set here.
  EXPECT_EQ(j["V"], nlohmann::json({{"1", 5}}));
  EXPECT_EQ(j["S"]["5"], 2);
  EXPECT_EQ(j["F"]["set"], nlohmann::json::array({0, 3}));
  EXPECT_EQ(j["ReadMarks"]["count"], 8);
  EXPECT_EQ(j["engine"]["ClickWait"], 1);
  // Nine return positions are listed whatever the call depth.
  EXPECT_EQ(j["engine"]["ReturnPositions"].size(), 9u);
  EXPECT_EQ(j["names"]["CurrentScript"], "day1");
  EXPECT_EQ(j["names"]["NamePlate"], "葵");
  EXPECT_EQ(j["NameSlots"][0], "vu");
  EXPECT_EQ(j["Backlog"], nlohmann::json::array({"あい"}));
  EXPECT_TRUE(j["problems"].empty());

  // A damaged slot says what a load would clamp.
  Bytes bad = EncodeSaveFile(f);
  // Offset 17506 is CallDepth, the first engine register; 40 is over the limit of 9. The
  // truncation to 30000 bytes shows up as "short" and does not add a second problem.
  WriteU32(&bad[17506], 40);
  bad.resize(30000);
  test::WriteBytes(dir / "bad.dat", bad);
  auto d = Info({dir / "bad.dat"});
  EXPECT_EQ(d["size"], 30000);
  EXPECT_EQ(d["short"], true);
  ASSERT_EQ(d["problems"].size(), 1u);
  EXPECT_EQ(d["problems"][0], "CallDepth was 40, clamped to 9");
}

TEST(SaveTool, TheGlobalFilesAndAMissingFile) {
  test::TempDir dir;
  GlobalFile g;
  // Byte 124, bit 7 is flag 124 × 8 + 7 = 999.
  g.GlobalFlags[124] = 0x80;  // E999
  // Bits 0 and 1 are set: two read marks.
  g.ReadMarks[0] = 0x03;
  test::WriteBytes(dir / "save0.dat", EncodeGlobalFile(g));
  auto j = Info({"--global", dir / "save0.dat"});
  EXPECT_EQ(j["size"], 10880);
  EXPECT_EQ(j["E"]["set"], nlohmann::json::array({999}));
  EXPECT_EQ(j["ReadMarks"]["count"], 2);

  RecollectionFile k;
  k.Table[3] = 7;
  test::WriteBytes(dir / "kaiso.dat", EncodeRecollectionFile(k));
  // Only the entry set is listed, keyed by its index as a string.
  EXPECT_EQ(Info({"--recollection", dir / "kaiso.dat"})["RecollectionTable"],
            nlohmann::json({{"3", 7}}));

  // Run directly, not through Info, which expects exit code 0.
  const test::RunResult missing = test::Run({HOTARU_TOOL_BIN, "save", "info", dir / "none.dat"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace hotaru
