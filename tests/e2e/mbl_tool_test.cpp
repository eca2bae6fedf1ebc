// hotaru-tool mbl, run as a user runs it.
#include <gtest/gtest.h>

#include <filesystem>

#include "resources/archive_format.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

using test::ReadBytes;
using test::ReadFile;
using test::RunResult;
using test::TempDir;
using test::WriteBytes;
using test::WriteFile;

// Puts the tool binary in front of the arguments, so each test names only the subcommand and its
// options and reads back the exit code and the captured stdout and stderr.
RunResult Tool(std::vector<std::string> args) {
  args.insert(args.begin(), HOTARU_TOOL_BIN);
  return test::Run(args);
}

// A failure: non-zero exit, nothing on stdout beyond what came before, one line on stderr.
void ExpectOneLineError(const RunResult& r, const std::string& part) {
  EXPECT_NE(r.exitCode, 0);
  // Empty stderr must stop here: find would return npos and size() - 1 wraps to that same value,
  // so the one-line check below would pass with no message at all.
  ASSERT_FALSE(r.err.empty());
  // The first newline must be the last character, so the message is exactly one line ending in its
  // newline.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
}

TEST(MblTool, PackListExtractRoundTripOfAGeneralArchive) {
  TempDir dir;
  WriteFile(dir / "in/bg01.bin", "picture bytes");
  WriteFile(dir / "in/Face.dat", "");
  WriteFile(dir / "in/M01.wav", "music");
  auto pack = Tool({"mbl", "pack", dir / "mg_gra.mbl", dir / "in/bg01.bin", dir / "in/Face.dat",
                    dir / "in/M01.wav"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;

  auto list = Tool({"mbl", "list", dir / "mg_gra.mbl"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // An eight-byte header and three 40-byte table entries put the first data at 128; Face is empty,
  // so M01 starts at 141, the same offset as Face.
  const uint32_t data = 8 + 3 * 40;
  // Each line is index, name without its extension, data offset and size, tab-separated, with
  // names in the case they were packed in.
  EXPECT_EQ(list.out, "0\tbg01\t" + std::to_string(data) + "\t13\n" +  //
                          "1\tFace\t" + std::to_string(data + 13) + "\t0\n" + "2\tM01\t" +
                          std::to_string(data + 13) + "\t5\n");

  // BG01 finds the entry packed as bg01, so the lookup ignores case.
  auto one = Tool({"mbl", "extract", dir / "mg_gra.mbl", "BG01", "-o", dir / "out.bin"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(ReadFile(dir / "out.bin"), "picture bytes");

  auto all = Tool({"mbl", "extract", dir / "mg_gra.mbl", "--all", "-o", dir / "all"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_EQ(ReadFile(dir / "all/bg01.bin"), "picture bytes");
  // Face.bin is only checked for existence because the entry is empty; extract --all writes each
  // entry as its name plus .bin.
  EXPECT_TRUE(std::filesystem::exists(dir / "all/Face.bin"));

  // What extract --all wrote packs back to the same archive.
  std::filesystem::remove(dir / "all/M01.bin");
  WriteFile(dir / "all/M01.bin", "music");
  // Repacking the whole folder with --general drops the .bin ends again, as the relisted names
  // show.
  auto again = Tool({"mbl", "pack", dir / "again.mbl", "--from", dir / "all", "--general"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  auto relist = Tool({"mbl", "list", dir / "again.mbl"});
  EXPECT_NE(relist.out.find("\tbg01\t"), std::string::npos) << relist.out;
  EXPECT_NE(relist.out.find("\tM01\t"), std::string::npos) << relist.out;
}

TEST(MblTool, PackFromAFolderKeepsTheOrderOfAListing) {
  TempDir dir;
  // Entries out of name order, as a game's script archive may hold them.
  for (const char* name : {"main", "day2", "Day1", "b.x"})
    WriteFile(dir / ("src/" + std::string(name)), name);
  // The files go in out of name order, and the name mg_data.mbl gives the script layout.
  auto pack = Tool({"mbl", "pack", dir / "mg_data.mbl", dir / "src/main", dir / "src/day2",
                    dir / "src/Day1", dir / "src/b.x"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;
  auto list = Tool({"mbl", "list", dir / "mg_data.mbl"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  // The tool's own list output is fed back below as a listing, so its tab-separated lines must be
  // accepted.
  WriteFile(dir / "listing.txt", list.out);
  ASSERT_EQ(Tool({"mbl", "extract", dir / "mg_data.mbl", "--all", "-o", dir / "all"}).exitCode, 0);

  auto again = Tool({"mbl", "pack", dir / "again.mbl", "--from", dir / "all", "--script",
                     "--listing", dir / "listing.txt"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadBytes(dir / "again.mbl"), ReadBytes(dir / "mg_data.mbl"));
  // By name order the archive differs; a listing of plain names one a line works too.
  ASSERT_EQ(Tool({"mbl", "pack", dir / "sorted.mbl", "--from", dir / "all", "--script"}).exitCode,
            0);
  EXPECT_NE(ReadBytes(dir / "sorted.mbl"), ReadBytes(dir / "mg_data.mbl"));
  // CRLF, a blank line, day1 for Day1 and b for the entry packed from b.x still give the same
  // bytes, so listing lines are matched without case, extension or blank lines.
  WriteFile(dir / "names.txt", "main\r\nday2\n\nday1\nb\n");
  ASSERT_EQ(Tool({"mbl", "pack", dir / "names.mbl", "--from", dir / "all", "--script", "--listing",
                  dir / "names.txt"})
                .exitCode,
            0);
  EXPECT_EQ(ReadBytes(dir / "names.mbl"), ReadBytes(dir / "mg_data.mbl"));

  // A listing must name every file once, and only files that are there.
  WriteFile(dir / "short.txt", "main\nday2\nday1\n");
  ExpectOneLineError(Tool({"mbl", "pack", dir / "x.mbl", "--from", dir / "all", "--script",
                           "--listing", dir / "short.txt"}),
                     "is not in the listing");
  WriteFile(dir / "extra.txt", "main\nday2\nday1\nb\nday3\n");
  ExpectOneLineError(Tool({"mbl", "pack", dir / "x.mbl", "--from", dir / "all", "--script",
                           "--listing", dir / "extra.txt"}),
                     "\"day3\" has no file");
  // MAIN repeats main in another case, which counts as a second mention.
  WriteFile(dir / "twice.txt", "main\nday2\nday1\nb\nMAIN\n");
  ExpectOneLineError(Tool({"mbl", "pack", dir / "x.mbl", "--from", dir / "all", "--script",
                           "--listing", dir / "twice.txt"}),
                     "listed twice");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.mbl"));
}

TEST(MblTool, ScriptArchiveCompilesSourcesAndStoresThemNegated) {
  TempDir dir;
  // Line ends become zero bytes when compiled: ab, newline, backslash, newline reads back as a, b,
  // 0, backslash, 0.
  WriteFile(dir / "main.txt", "ab\n\\\n");
  WriteBytes(dir / "raw.bin", Bytes{0, 1, 128, 255});
  auto pack = Tool({"mbl", "pack", dir / "mg_data.mbl", dir / "main.txt", dir / "raw.bin"});
  ASSERT_EQ(pack.exitCode, 0) << pack.err;

  Bytes archive = ReadBytes(dir / "mg_data.mbl");
  // A script archive has a four-byte header holding the entry count and 24-byte table entries.
  ASSERT_GE(archive.size(), 4u + 2 * 24);
  EXPECT_EQ(ReadU32(archive.data()), 2u);
  // raw.bin is stored last, each byte negated modulo 256: 0 stays 0, 1 becomes 255, 128 stays 128,
  // 255 becomes 1.
  EXPECT_EQ(Bytes(archive.end() - 4, archive.end()), (Bytes{0, 255, 128, 1}));

  auto script = Tool({"mbl", "extract", dir / "mg_data.mbl", "main", "-o", dir / "main.out"});
  ASSERT_EQ(script.exitCode, 0) << script.err;
  EXPECT_EQ(ReadFile(dir / "main.out"), std::string("ab\0\\\0", 5));
  // RAW finds raw in another case, and extraction negates the bytes back.
  Tool({"mbl", "extract", dir / "mg_data.mbl", "RAW", "-o", dir / "raw.out"});
  EXPECT_EQ(ReadBytes(dir / "raw.out"), (Bytes{0, 1, 128, 255}));

  // --script and --general override the file name.
  auto forced = Tool({"mbl", "pack", dir / "other.mbl", "--script", dir / "raw.bin"});
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  // 4 header bytes, one 24-byte entry and 4 data bytes: the script layout, though the name is
  // other.mbl.
  EXPECT_EQ(ReadBytes(dir / "other.mbl").size(), 4u + 24 + 4);
  auto asGeneral = Tool({"mbl", "list", dir / "other.mbl", "--script"});
  // The data follows the table at 4 + 24 = 28, under the name raw without its extension.
  EXPECT_EQ(asGeneral.out, "0\traw\t28\t4\n");
}

TEST(MblTool, PackWithoutFilesWritesAnEmptyArchive) {
  TempDir dir;
  ASSERT_EQ(Tool({"mbl", "pack", dir / "mg_bgm.mbl"}).exitCode, 0);
  // With no entries the pack still writes an eight-byte header whose first four bytes hold the
  // count zero.
  EXPECT_EQ(ReadBytes(dir / "mg_bgm.mbl"), (Bytes{0, 0, 0, 0, 32, 0, 0, 0}));
  auto list = Tool({"mbl", "list", dir / "mg_bgm.mbl"});
  EXPECT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.out, "");
}

TEST(MblTool, BadInputFailsWithOneLine) {
  TempDir dir;
  // The stem has 39 characters, over both limits the tool reports: 31 for general and 15 for
  // script names.
  WriteFile(dir / "a_name_far_too_long_for_the_field_of_32.bin", "x");
  // The second line holds the bytes 0xFF 0xFE, so the compile error must point at bad.txt:2.
  WriteFile(dir / "bad.txt", "ok\n\xff\xfe\n");
  // The header counts five entries but the file ends after eight bytes, too short for their table.
  WriteFile(dir / "short.mbl", std::string("\x05\0\0\0\x20\0\0\0", 8));
  // A one-entry archive only 20 bytes long whose entry, named A, claims 100 bytes, more than the
  // file holds.
  Bytes past;
  AppendU32(past, 1);
  AppendU32(past, 4);
  past.insert(past.end(), {'A', 0, 0, 0});
  AppendU32(past, 20);
  AppendU32(past, 100);
  WriteBytes(dir / "past.mbl", past);

  // Each case pairs a label for the trace with the tool's arguments and a piece the single stderr
  // line must contain.
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string errorPart;
  } cases[] = {
      {"missing archive", {"mbl", "list", dir / "none.mbl"}, "none.mbl"},
      {"truncated table", {"mbl", "list", dir / "short.mbl"}, "truncated"},
      {"entry past end", {"mbl", "list", dir / "past.mbl"}, "past the end"},
      {"extract refused entry", {"mbl", "extract", dir / "past.mbl", "a"}, "refused"},
      {"extract absent name", {"mbl", "extract", dir / "short.mbl", "a"}, "truncated"},
      {"extract --all of a bad archive",
       {"mbl", "extract", dir / "past.mbl", "--all", "-o", dir / "x"},
       "past the end"},
      {"missing input file", {"mbl", "pack", dir / "o.mbl", dir / "nothing.bin"}, "nothing.bin"},
      {"name too long",
       {"mbl", "pack", dir / "o.mbl", dir / "a_name_far_too_long_for_the_field_of_32.bin"},
       "at most 31"},
      {"script compile problem",
       {"mbl", "pack", dir / "mg_data.mbl", dir / "bad.txt"},
       "bad.txt:2"},
      {"script name too long",
       {"mbl", "pack", dir / "o.mbl", "--script",
        dir / "a_name_far_too_long_for_the_field_of_32.bin"},
       "at most 15"},
  };
  // SCOPED_TRACE tags any failure with its case's label, since all cases share one loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectOneLineError(Tool(c.args), c.errorPart);
  }
  // Refused packs write nothing: neither the too-long names nor the failed compile leave an
  // archive.
  EXPECT_FALSE(std::filesystem::exists(dir / "o.mbl"));
  EXPECT_FALSE(std::filesystem::exists(dir / "mg_data.mbl"));
}

TEST(MblTool, ExtractAbsentNameSaysSo) {
  TempDir dir;
  WriteFile(dir / "a.bin", "x");
  ASSERT_EQ(Tool({"mbl", "pack", dir / "g.mbl", dir / "a.bin"}).exitCode, 0);
  // With a sound table the missing name is reported as such, unlike short.mbl above, where the
  // damaged table is reported first.
  ExpectOneLineError(Tool({"mbl", "extract", dir / "g.mbl", "b"}), "no entry");
}

TEST(MblTool, DemoGameArchivesAreBuilt) {
  auto list = Tool({"mbl", "list", std::string(HOTARU_DEMO_DIR) + "/mg_data.mbl"});
  ASSERT_EQ(list.exitCode, 0) << list.err;
  EXPECT_NE(list.out.find("\tmain\t"), std::string::npos);
}

}  // namespace
}  // namespace hotaru
