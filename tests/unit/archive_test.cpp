/*
 * Tests the archive container at three levels. BuildArchive and ParseArchiveIndex turn named
 * entries into general or script layout bytes and back. ReadArchiveIndex, ReadEntry and
 * ReadNamedEntry work on real files in a TempDir and re-check every entry against the file.
 * LoadArchiveIndexes fills a GameState's fixed archive set, and the lookup helpers search that set
 * in a fixed order. Hand-built tables and a seeded byte fuzzer show that damaged tables leave the
 * index's parallel vectors aligned and never let a usable entry reach past the file.
 */
#include "resources/archive.h"

#include <gtest/gtest.h>

#include <memory>

#include "resources/archive_format.h"
#include "resources/archive_lookup.h"
#include "shell/game_state.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

using test::TempDir;

// Copies the characters of a string into bytes, for short literal entry data.
Bytes B(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// A general-layout table written by hand, for tables the builder refuses to make.
Bytes HandTable(uint32_t width,
                const std::vector<std::tuple<std::string, uint32_t, uint32_t>>& rows,
                size_t dataBytes = 0) {
  // General layout: a 4-byte count, a 4-byte name width, then per row a zero-padded name field of
  // that width followed by a 4-byte offset and a 4-byte size. dataBytes of 'x' follow the table.
  // For example, width 8 with four rows gives a table of 8 + 4 × 16 = 72 bytes.
  Bytes out;
  AppendU32(out, uint32_t(rows.size()));
  AppendU32(out, width);
  for (const auto& [name, offset, size] : rows) {
    size_t start = out.size();
    out.resize(start + width, 0);
    std::copy(name.begin(), name.end(), out.begin() + std::ptrdiff_t(start));
    AppendU32(out, offset);
    AppendU32(out, size);
  }
  out.resize(out.size() + dataBytes, 'x');
  return out;
}

// The script flag is passed through to the reader, which picks the layout from it.
ArchiveIndex WriteAndRead(const TempDir& dir, const std::string& file, const Bytes& bytes,
                          bool script, std::vector<std::string>* problems = nullptr) {
  test::WriteBytes(dir / file, bytes);
  return ReadArchiveIndex(dir / file, script, problems);
}

// With width 32 each row is 32 + 8 bytes, so the first data starts at 8 + 3 × 40 = 128. The index
// upper-cases names for lookup, while storedNames keeps the bytes as written. Find ignores case.
TEST(ArchiveFormat, GeneralRoundTripKeepsOrderNamesAndData) {
  auto built = BuildArchive({{"bg01", B("first")}, {"Face_a", B("")}, {"M01", B("music")}},
                            ArchiveLayout::General, 32);
  ASSERT_TRUE(built.ok()) << built.error;
  auto parsed = ParseArchiveIndex(built.bytes, built.bytes.size(), ArchiveLayout::General);
  ASSERT_TRUE(parsed.tableOk);
  EXPECT_TRUE(parsed.problems.empty());
  const ArchiveIndex& index = parsed.index;
  EXPECT_EQ(index.Count, 3);
  EXPECT_EQ(index.NameWidth, 32);
  EXPECT_EQ(index.Names, (std::vector<std::string>{"BG01", "FACE_A", "M01"}));
  EXPECT_EQ(parsed.storedNames[1], "Face_a");
  EXPECT_EQ(index.Offsets[0], 8u + 3 * 40);
  EXPECT_EQ(index.Sizes[0], 5u);
  EXPECT_EQ(index.Offsets[2], index.Offsets[1]);  // the empty entry takes no room
  EXPECT_EQ(index.Find("m01"), 2);
}

// Script rows are a 16-byte name plus offset and size, 24 bytes in all, after a 4-byte count. The
// width argument 99 is ignored. Data is stored negated: 1 becomes 255, while 0 and 128 are their
// own negatives.
TEST(ArchiveFormat, ScriptLayoutHasNoWidthFieldAndNegatesData) {
  auto built = BuildArchive({{"main", Bytes{0, 1, 128, 255}}}, ArchiveLayout::Script, 99);
  ASSERT_TRUE(built.ok());
  ASSERT_EQ(built.bytes.size(), 4u + 24 + 4);
  EXPECT_EQ(ReadU32(built.bytes.data()), 1u);
  // The offset field sits after the count and the 16-byte name. Its value, 28, is the 4-byte count
  // plus one 24-byte row.
  EXPECT_EQ(ReadU32(built.bytes.data() + 4 + 16), 28u);  // offset right after the name field
  EXPECT_EQ(Bytes(built.bytes.end() - 4, built.bytes.end()), (Bytes{0, 255, 128, 1}));
  auto parsed = ParseArchiveIndex(built.bytes, built.bytes.size(), ArchiveLayout::Script);
  EXPECT_EQ(parsed.index.NameWidth, 16);
  EXPECT_TRUE(parsed.index.ScriptLayout);
}

TEST(ArchiveFormat, NegationIsItsOwnInverse) {
  Bytes b{0, 1, 128, 255, 7};
  NegateBytes(b);
  // Each byte becomes 256 minus itself, modulo 256: 7 becomes 249.
  EXPECT_EQ(b, (Bytes{0, 255, 128, 1, 249}));
  NegateBytes(b);
  EXPECT_EQ(b, (Bytes{0, 1, 128, 255, 7}));
}

TEST(ArchiveFormat, NameFieldEndsAtNulAndUpperCasesOnlySingleByteLetters) {
  // Bytes after the NUL are ignored; a full field without NUL gives all its bytes; the trail
  // byte of a double-byte character ("ド" = 83 68, 0x68 is 'h') is left alone.
  Bytes table =
      HandTable(8, {{std::string("ab\0zz", 5), 0, 0}, {"abcdefgh", 0, 0}, {"\x83\x68x", 0, 0}});
  auto parsed = ParseArchiveIndex(table, table.size(), ArchiveLayout::General);
  ASSERT_TRUE(parsed.tableOk);
  EXPECT_EQ(parsed.index.Names, (std::vector<std::string>{"AB", "ABCDEFGH", "\x83\x68X"}));
}

// A name must leave room for a NUL in its field, so width 32 allows 31 bytes and script names
// allow 15. On refusal the error names the limit and no bytes are produced.
TEST(ArchiveFormat, BuilderRefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* what;
    std::vector<ArchiveSourceEntry> entries;
    ArchiveLayout layout;
    int32_t width;
    const char* errorPart;
  } cases[] = {
      {"name of W chars", {{std::string(32, 'a'), {}}}, ArchiveLayout::General, 32, "at most 31"},
      {"script name of 16", {{std::string(16, 'a'), {}}}, ArchiveLayout::Script, 32, "at most 15"},
      {"NUL in a name", {{std::string("a\0b", 3), {}}}, ArchiveLayout::General, 32, "NUL"},
      {"script too large",
       {{"big", Bytes(kMaxScriptEntrySize + 1)}},
       ArchiveLayout::Script,
       16,
       "at most 262144"},
  };
  for (const auto& c : cases) {
    auto built = BuildArchive(c.entries, c.layout, c.width);
    EXPECT_FALSE(built.ok()) << c.what;
    EXPECT_NE(built.error.find(c.errorPart), std::string::npos) << c.what << ": " << built.error;
    EXPECT_TRUE(built.bytes.empty()) << c.what;
  }
  // The longest names that fit are accepted.
  EXPECT_TRUE(BuildArchive({{std::string(31, 'a'), {}}}, ArchiveLayout::General, 32).ok());
  EXPECT_TRUE(BuildArchive({{std::string(15, 'a'), {}}}, ArchiveLayout::Script).ok());
  EXPECT_TRUE(BuildArchive({{"big", Bytes(kMaxScriptEntrySize)}}, ArchiveLayout::Script).ok());
}

// Each case lacks bytes the table needs, or claims a count and width too large for the bytes. Each
// must give an empty index with exactly one problem mentioning truncation, rather than a partial
// index.
TEST(ArchiveFormat, TruncatedOrAbsurdTablesGiveAnEmptyIndexAndAProblem) {
  Bytes good = BuildArchive({{"a", B("data")}, {"b", B("more")}}, ArchiveLayout::General).bytes;
  Bytes hugeCount;
  AppendU32(hugeCount, 0xFFFFFFFFu);
  AppendU32(hugeCount, 0xFFFFFFFFu);
  struct Case {
    const char* what;
    Bytes bytes;
    ArchiveLayout layout;
  } cases[] = {
      {"empty file", {}, ArchiveLayout::General},
      {"half a header", {1, 0, 0}, ArchiveLayout::Script},
      {"no width", {1, 0, 0, 0}, ArchiveLayout::General},
      {"table cut", Bytes(good.begin(), good.begin() + 50), ArchiveLayout::General},
      {"huge count and width", hugeCount, ArchiveLayout::General},
  };
  for (const auto& c : cases) {
    auto parsed = ParseArchiveIndex(c.bytes, c.bytes.size(), c.layout);
    EXPECT_FALSE(parsed.tableOk) << c.what;
    EXPECT_EQ(parsed.index.Count, 0) << c.what;
    EXPECT_TRUE(parsed.index.Names.empty()) << c.what;
    ASSERT_EQ(parsed.problems.size(), 1u) << c.what;
    EXPECT_NE(parsed.problems[0].find("truncated"), std::string::npos) << parsed.problems[0];
  }
}

// Damaged archives: whatever the bytes, the index keeps its invariants and never lets an entry
// reach past the file.
TEST(ArchiveFormat, DamagedTablesKeepTheIndexSafe) {
  Bytes good = BuildArchive({{"A", B("0123456789")}, {"BB", B("xyz")}, {"CCC", {}}},
                            ArchiveLayout::General, 8)
                   .bytes;
  Bytes goodScript =
      BuildArchive({{"MAIN", B("abc")}, {"SUB", B("de")}}, ArchiveLayout::Script).bytes;
  // The generator is a fixed linear congruential formula that keeps the high 16 bits. The seed is
  // fixed, so every run damages the same bytes and a failure can be reproduced. Even rounds use
  // the general archive and odd rounds the script one.
  uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 22695477u + 1u) >> 16; };
  for (int round = 0; round < 4000; ++round) {
    const bool script = round % 2 == 1;
    Bytes bytes = script ? goodScript : good;
    for (int flips = 1 + int(next() % 4); flips > 0; --flips) {
      bytes[next() % bytes.size()] = uint8_t(next());
    }
    // After overwriting one to four bytes, the entry is cut to a random length from 0 to its full
    // size. This also covers empty and half-header inputs.
    bytes.resize(next() % (bytes.size() + 1));
    auto parsed = ParseArchiveIndex(bytes, bytes.size(),
                                    script ? ArchiveLayout::Script : ArchiveLayout::General);
    const ArchiveIndex& index = parsed.index;
    ASSERT_EQ(size_t(index.Count), index.Names.size());
    ASSERT_EQ(index.Names.size(), index.Offsets.size());
    ASSERT_EQ(index.Names.size(), index.Sizes.size());
    ASSERT_EQ(index.Names.size(), index.Usable.size());
    // A refused table must leave the index empty.
    ASSERT_TRUE(parsed.tableOk || index.Count == 0);
    for (int i = 0; i < index.Count; ++i) {
      if (!index.IsUsable(i)) continue;
      // The sum is done in 64 bits, so an offset near 2^32 cannot wrap around and pass the check.
      ASSERT_LE(uint64_t(index.Offsets[size_t(i)]) + index.Sizes[size_t(i)], bytes.size());
      if (script) {
        ASSERT_LE(index.Sizes[size_t(i)], kMaxScriptEntrySize);
      }
    }
  }
}

TEST(ArchiveFormat, ScriptArchiveNamesAreRecognised) {
  EXPECT_TRUE(IsScriptArchiveFileName("mg_data.mbl"));
  EXPECT_TRUE(IsScriptArchiveFileName("/x/y/MG_DATA2.MBL"));
  EXPECT_FALSE(IsScriptArchiveFileName("mg_gra.mbl"));
  EXPECT_FALSE(IsScriptArchiveFileName("mg_data/mg_gra.mbl"));
  EXPECT_FALSE(IsScriptArchiveFileName("mg_data.txt"));
}

// Reading archives from files, as the game does.
TEST(ArchiveReader, LookupAndReadCases) {
  TempDir dir;
  Bytes data2Only(300, 0x41);
  auto general =
      BuildArchive(
          {{"BG01", B("picture")}, {"twice", B("first")}, {"TWICE", B("second")}, {"empty", {}}},
          ArchiveLayout::General)
          .bytes;
  auto script =
      BuildArchive({{"MAIN", Bytes{0, 1, 128, 255}}, {"nothing", {}}}, ArchiveLayout::Script).bytes;
  // Each file is read with the layout its name implies: graphics as general, data as script.
  ArchiveIndex g = WriteAndRead(dir, "mg_gra.mbl", general, false);
  ArchiveIndex s = WriteAndRead(dir, "mg_data.mbl", script, true);

  struct Case {
    const char* what;
    const ArchiveIndex* index;
    const char* name;
    std::optional<Bytes> expected;
  } cases[] = {
      {"exact name", &g, "BG01", B("picture")},
      {"lower-case lookup", &g, "bg01", B("picture")},
      {"first of two equal names wins", &g, "Twice", B("first")},
      {"empty general entry", &g, "EMPTY", Bytes{}},
      {"absent name", &g, "BG02", std::nullopt},
      {"script entry un-negated", &s, "main", Bytes{0, 1, 128, 255}},
      {"script entry of size 0", &s, "NOTHING", Bytes{}},
  };
  for (const auto& c : cases) {
    // "twice" and "TWICE" both index as TWICE, so lookup returns the first. Script data comes back
    // un-negated, and empty entries give an empty value rather than nullopt.
    EXPECT_EQ(ReadNamedEntry(*c.index, c.name), c.expected) << c.what;
  }
  EXPECT_EQ(s.Find("main"), 0);
  EXPECT_EQ(g.Count, 4);
}

TEST(ArchiveReader, CountZeroGivesAnEmptyIndexWithoutProblems) {
  TempDir dir;
  std::vector<std::string> problems;
  // A count of zero is a valid archive: lookups miss, but no problem is recorded.
  auto index = WriteAndRead(dir, "mg_bgm.mbl", BuildArchive({}, ArchiveLayout::General).bytes,
                            false, &problems);
  EXPECT_EQ(index.Count, 0);
  EXPECT_EQ(index.Find("M01"), -1);
  EXPECT_TRUE(problems.empty());
}

TEST(ArchiveReader, MissingFileIsEmptyAndSilent) {
  TempDir dir;
  std::vector<std::string> problems;
  // A missing archive yields an empty index with no problem line, so absent optional archives stay
  // silent.
  auto index = ReadArchiveIndex(dir / "mg_gjp.mbl", false, &problems);
  EXPECT_EQ(index.Count, 0);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(ReadEntry(index, 0), std::nullopt);
}

TEST(ArchiveReader, RefusedEntriesAreNeverFoundNorRead) {
  TempDir dir;
  // Entry 0 runs one byte past the end; entry 1, of the same name, fits; entry 2 starts past the
  // end; entry 3 has an offset + size that overflows 32 bits.
  const uint32_t tableEnd = 8 + 4 * 16;
  Bytes bytes = HandTable(8,
                          {{"PAST", tableEnd, 11},
                           {"PAST", tableEnd, 10},
                           {"FAR", tableEnd + 100, 0},
                           {"WRAP", 0xFFFFFFF0u, 0x20}},
                          10);
  std::vector<std::string> problems;
  auto index = WriteAndRead(dir, "mg_gra.mbl", bytes, false, &problems);
  // Entries 0, 2 and 3 each give a problem line. Entry 2 is refused even though it is empty,
  // because its start lies past the file.
  EXPECT_EQ(index.Count, 4);  // entry numbers keep matching the file's table
  EXPECT_EQ(problems.size(), 3u);
  EXPECT_FALSE(index.IsUsable(0));
  // Lookup skips unusable entry 0 and finds the second entry of the same name.
  EXPECT_EQ(index.Find("past"), 1);
  EXPECT_EQ(index.Find("FAR"), -1);
  EXPECT_EQ(index.Find("WRAP"), -1);
  EXPECT_EQ(ReadEntry(index, 0), std::nullopt);
  EXPECT_EQ(ReadEntry(index, 2), std::nullopt);
  EXPECT_EQ(ReadEntry(index, 1), Bytes(10, 'x'));
  // Numbers outside 0..Count-1 give nullopt, not a read.
  EXPECT_EQ(ReadEntry(index, 4), std::nullopt);
  EXPECT_EQ(ReadEntry(index, -1), std::nullopt);
}

TEST(ArchiveReader, ScriptEntryLargerThanTheScriptBufferIsRefused) {
  TempDir dir;
  // Built by hand: 24-byte entries, the second too large for the script buffer.
  Bytes bytes;
  AppendU32(bytes, 2);
  // Both rows point at the same data start, after the count and two 24-byte rows. The file is
  // padded so that BIG fits inside it, and the script buffer limit is then the only reason to
  // refuse it.
  const uint32_t dataStart = 4 + 2 * 24;
  for (auto [name, size] : {std::pair{"OK", 4u}, std::pair{"BIG", kMaxScriptEntrySize + 1}}) {
    size_t at = bytes.size();
    bytes.resize(at + 16, 0);
    std::copy_n(name, std::strlen(name), bytes.begin() + std::ptrdiff_t(at));
    AppendU32(bytes, dataStart);
    AppendU32(bytes, size);
  }
  bytes.resize(dataStart + kMaxScriptEntrySize + 1, 0);
  std::vector<std::string> problems;
  auto index = WriteAndRead(dir, "mg_data.mbl", bytes, true, &problems);
  EXPECT_EQ(index.Find("OK"), 0);
  EXPECT_EQ(index.Find("BIG"), -1);
  EXPECT_EQ(ReadEntry(index, 1), std::nullopt);
  ASSERT_EQ(problems.size(), 1u);
  // The problem line names both the archive file and the script buffer limit.
  EXPECT_NE(problems[0].find("mg_data.mbl"), std::string::npos);
  EXPECT_NE(problems[0].find("script buffer"), std::string::npos);
}

TEST(ArchiveReader, FileThatShrankAfterIndexingIsNotReadShort) {
  TempDir dir;
  auto bytes = BuildArchive({{"A", B("0123456789")}}, ArchiveLayout::General).bytes;
  auto index = WriteAndRead(dir, "mg_gra.mbl", bytes, false);
  // The index still describes the longer file. ReadEntry must re-check the file's current length
  // and refuse, rather than return a short entry.
  test::WriteBytes(dir / "mg_gra.mbl", Bytes(bytes.begin(), bytes.end() - 1));
  EXPECT_EQ(ReadEntry(index, 0), std::nullopt);
}

TEST(ArchiveReader, ReadEntryPartClipsToTheEntry) {
  TempDir dir;
  auto bytes =
      BuildArchive({{"A", B("0123456789")}, {"B", B("next")}}, ArchiveLayout::General).bytes;
  auto index = WriteAndRead(dir, "mg_bgm.mbl", bytes, false);
  // Arguments are entry, start and count. A count running past the entry is clipped (8 + 100 gives
  // "89"), and a start at the entry's end gives empty bytes.
  EXPECT_EQ(ReadEntryPart(index, 0, 2, 3), B("234"));
  EXPECT_EQ(ReadEntryPart(index, 0, 8, 100), B("89"));
  EXPECT_EQ(ReadEntryPart(index, 0, 10, 4), Bytes{});
}

// The whole set, as start-up reads it.
class ArchiveSetTest : public ::testing::Test {
 protected:
  // Picks the layout from the file name the same way start-up does, so each archive is packed as
  // it will be read.
  void Pack(const std::string& file, std::vector<ArchiveSourceEntry> entries) {
    auto built = BuildArchive(
        entries, IsScriptArchiveFileName(file) ? ArchiveLayout::Script : ArchiveLayout::General);
    ASSERT_TRUE(built.ok());
    test::WriteBytes(dir / file, built.bytes);
  }
  TempDir dir;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
};

TEST_F(ArchiveSetTest, EveryArchiveIsReadAndScriptsPreferData2) {
  Pack("mg_data.mbl", {{"main", B("old")}, {"only", B("base")}});
  Pack("mg_data2.mbl", {{"MAIN", B("new")}});
  Pack("mg_wav5.mbl", {{"V001", B("RIFF")}});
  Pack("mg_anim.mbl", {{"OP", B("anim")}});
  // Only four of the archives exist in the folder. The rest, such as Gra, load as empty indexes.
  LoadArchiveIndexes(*state, dir.path().string());

  auto findScript = [&](const char* name) -> std::optional<Bytes> {
    // Data2 is searched before Data, so a script in both comes from Data2, while a script only in
    // Data is still found.
    for (Archive a : {Archive::Data2, Archive::Data}) {
      if (auto e = state->Archives[a].Find(name); e >= 0) return ReadEntry(state->Archives[a], e);
    }
    return std::nullopt;
  };
  EXPECT_EQ(findScript("main"), B("new"));
  EXPECT_EQ(findScript("only"), B("base"));
  EXPECT_EQ(state->Archives[Archive::Wav5].Find("v001"), 0);
  EXPECT_EQ(state->Archives[Archive::Anim].Find("op"), 0);
  EXPECT_EQ(state->Archives[Archive::Gra].Count, 0);
  EXPECT_TRUE(state->Archives[Archive::Data].ScriptLayout);
  EXPECT_FALSE(state->Archives[Archive::Anim].ScriptLayout);
}

TEST_F(ArchiveSetTest, FileNamesMatchWithoutRegardToCase) {
  // The file on disk is upper-case, yet LoadArchiveIndexes still fills the Anim slot from it.
  Pack("MG_ANIM.MBL", {{"OP", B("anim")}});
  LoadArchiveIndexes(*state, dir.path().string());
  EXPECT_EQ(ReadNamedEntry(state->Archives[Archive::Anim], "op"), B("anim"));
}

TEST_F(ArchiveSetTest, ScriptIndexesCanBeReadAgain) {
  Pack("mg_data.mbl", {{"main", B("one")}});
  LoadArchiveIndexes(*state, dir.path().string());
  Pack("mg_data.mbl", {{"main", B("two!")}, {"added", {}}});
  // Only the script indexes are re-read. The new table, with a longer entry and an added name,
  // replaces the old one.
  ReloadScriptIndexes(*state, dir.path().string());
  EXPECT_EQ(ReadNamedEntry(state->Archives[Archive::Data], "MAIN"), B("two!"));
  EXPECT_EQ(state->Archives[Archive::Data].Find("added"), 1);
}

// Search orders across the archives (indexes only; no files).
ArchiveIndex IndexOf(std::initializer_list<const char*> names) {
  // Each entry's data is its own name. The index is parsed straight from memory, so the lookups
  // below need no files.
  std::vector<ArchiveSourceEntry> entries;
  for (const char* n : names) entries.push_back({n, B(n)});
  auto built = BuildArchive(entries, ArchiveLayout::General);
  return ParseArchiveIndex(built.bytes, built.bytes.size(), ArchiveLayout::General).index;
}

// Names are placed in several archives so that each case shows which archive wins. Scripts search
// Data2 before Data, and pictures search Gjp, then Gra2, then Gra.
TEST(ArchiveLookup, SearchOrders) {
  ArchiveSet set;
  set[Archive::Data] = IndexOf({"MAIN", "BASE"});
  set[Archive::Data2] = IndexOf({"X", "MAIN"});
  set[Archive::Gra] = IndexOf({"BG01", "BG02", "BG03"});
  set[Archive::Gra2] = IndexOf({"BG02", "BG03"});
  set[Archive::Gjp] = IndexOf({"BG03"});
  set[Archive::Wav1] = IndexOf({"V1", "V5"});
  set[Archive::Wav4] = IndexOf({"V4", "E0"});
  set[Archive::Wav5] = IndexOf({"V5"});
  set[Archive::Se0] = IndexOf({"E0", "E2"});
  set[Archive::Se2] = IndexOf({"E2", "LOOP"});
  set[Archive::Bgm] = IndexOf({"M1", "M01", "M100"});
  set[Archive::Anim] = IndexOf({"OP", "ED"});

  struct Case {
    const char* what;
    std::optional<EntryRef> got;
    Archive archive;
    int entry;
  } cases[] = {
      {"script in data2 first", FindScriptEntry(set, "main"), Archive::Data2, 1},
      {"script only in data", FindScriptEntry(set, "base"), Archive::Data, 1},
      {"picture only in gra", FindPictureEntry(set, "bg01"), Archive::Gra, 0},
      {"gra2 before gra", FindPictureEntry(set, "BG02"), Archive::Gra2, 0},
      {"gjp before both", FindPictureEntry(set, "BG03"), Archive::Gjp, 0},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.got) << c.what;
    EXPECT_EQ(c.got->archive, c.archive) << c.what;
    EXPECT_EQ(c.got->entry, c.entry) << c.what;
  }
  EXPECT_FALSE(FindScriptEntry(set, "none"));
  EXPECT_FALSE(FindPictureEntry(set, "MAIN"));

  struct SoundCase {
    const char* name;
    Archive archive;
    SoundKind kind;
  } sounds[] = {
      {"v5", Archive::Wav5, SoundKind::WaveFile},
      {"V1", Archive::Wav1, SoundKind::CompressedVoice},
      {"v4", Archive::Wav4, SoundKind::CompressedVoice},
      {"E0", Archive::Wav4, SoundKind::CompressedVoice},  // every voice archive before effects
      {"e2", Archive::Se0, SoundKind::CompressedEffect},
      {"loop", Archive::Se2, SoundKind::LoopingEffect},
  };
  for (const auto& c : sounds) {
    auto got = FindSound(set, c.name);
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->where.archive, c.archive) << c.name;
    EXPECT_EQ(got->kind, c.kind) << c.name;
  }
  EXPECT_FALSE(FindSound(set, "MAIN"));

  // The number is looked up as at least two digits: 1 finds "M01" rather than "M1", and 100 finds
  // "M100". A number with no entry gives -1.
  EXPECT_EQ(FindMusic(set, 1), 1);  // "M01", not "M1"
  EXPECT_EQ(FindMusic(set, 100), 2);
  EXPECT_EQ(FindMusic(set, 2), -1);
  EXPECT_EQ(FindAnimation(set, "ed"), 1);
  EXPECT_EQ(FindAnimation(set, "MAIN"), -1);
}

// Each Archive value maps to a fixed lower-case file name. IsScriptArchive marks the two data
// archives.
TEST(ArchiveNames, FixedSetInStartUpOrder) {
  EXPECT_STREQ(ArchiveFileName(Archive::Data), "mg_data.mbl");
  EXPECT_STREQ(ArchiveFileName(Archive::Gjp), "mg_gjp.mbl");
  EXPECT_STREQ(ArchiveFileName(Archive::Wav5), "mg_wav5.mbl");
  EXPECT_STREQ(ArchiveFileName(Archive::Se0), "mg_se0.mbl");
  EXPECT_STREQ(ArchiveFileName(Archive::Anim), "mg_anim.mbl");
  EXPECT_TRUE(IsScriptArchive(Archive::Data2));
  EXPECT_FALSE(IsScriptArchive(Archive::Gra));
}

}  // namespace
}  // namespace hotaru
