// The save file, save0.dat and kaiso.dat codecs: the layout to the byte, round trips, short and
// damaged files, the header text.
#include "system/save_codec.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/sjis.h"

namespace hotaru {
namespace {

// One described field: where it starts in the file, how many bytes it takes when stored, and the
// name the description gives it.
struct Span {
  size_t offset, size;
  std::string name;
};

// Layout runs a Describe callback over a default-built record and records one Span per reported
// field, in the order the callback reports them. Gaps depends on that order being ascending by
// offset.
template <class Record, class Describe>
std::vector<Span> Layout(Describe describe) {
  Record r;
  std::vector<Span> spans;
  // Only the member's type is used here: with cv and reference stripped, it selects the StoredSize
  // that gives the field's width in the file. That width can differ from sizeof, and the member's
  // value is never read.
  describe(r, [&](size_t offset, const char* name, auto& member) {
    spans.push_back(
        {offset, save_detail::StoredSize<std::remove_cvref_t<decltype(member)>>(), name});
  });
  return spans;
}

// The unlisted byte ranges of a description of a file of `size` bytes.
std::vector<std::pair<size_t, size_t>> Gaps(const std::vector<Span>& spans, size_t size) {
  std::vector<std::pair<size_t, size_t>> gaps;
  // `at` is the first byte not yet covered by a field. It starts at 0, so any bytes before the
  // first field also count as a gap.
  size_t at = 0;
  for (const Span& s : spans) {
    // A field starting before the end of the previous one fails the test here. No gap is recorded
    // for it, and `at` moves to that field's end.
    EXPECT_GE(s.offset, at) << s.name << " overlaps the field before it or is out of order";
    // The gap is [at, offset). For example, a field ending at 64 followed by one starting at 70
    // gives {64, 70}.
    if (s.offset > at) gaps.push_back({at, s.offset});
    at = s.offset + s.size;
  }
  // The last field must end inside the file. Any bytes left after it become the final gap.
  EXPECT_LE(at, size);
  if (at < size) gaps.push_back({at, size});
  return gaps;
}

// The three expected gaps are half-open byte ranges in ascending order, because Gaps reports them
// in the order the description lists its fields.
TEST(SaveCodecLayout, SaveFileFieldsCoverEverythingButTheSpareAreas) {
  auto spans = Layout<SaveFile>([](auto& r, auto&& f) { DescribeSaveFile(r, f); });
  // Registers 30 and 31 (zero), 33..63 (spare) and the names block after 560 are not fields.
  const std::vector<std::pair<size_t, size_t>> spare = {
      {17506 + 4 * 30, 17506 + 4 * 32}, {17506 + 4 * 33, 17762}, {30018 + 560, 31042}};
  // The register block starts at 17506 with 4 bytes per register. So {17626, 17634} is registers
  // 30 and 31, {17638, 17762} runs from register 33 up to where Backlog starts, and {30578, 31042}
  // runs from the end of the names up to NameSlots.
  EXPECT_EQ(Gaps(spans, kSaveFileSize), spare);
  std::map<std::string, std::pair<size_t, size_t>> byName;
  // A name reported twice keeps only its last span. A block name that is never reported reads back
  // as {0, 0} through operator[], so its check below fails.
  for (const Span& s : spans) byName[s.name] = {s.offset, s.size};
  // The block table of the format.
  const std::map<std::string, std::pair<size_t, size_t>> blocks = {{"Header", {0, 64}},
                                                                   {"StoryFlags", {64, 128}},
                                                                   {"SaveTable", {192, 1024}},
                                                                   {"V", {1216, 4000}},
                                                                   {"S", {5216, 800}},
                                                                   {"ReadMarks", {6016, 10240}},
                                                                   {"T", {16256, 1250}},
                                                                   {"Backlog", {17762, 12000}},
                                                                   {"Line", {29762, 256}},
                                                                   {"NameSlots", {31042, 640}},
                                                                   {"PageText", {31682, 2000}},
                                                                   {"PageColours", {33682, 2000}},
                                                                   {"CallStackNames", {30018, 270}},
                                                                   {"CurrentScript", {30318, 30}},
                                                                   {"NamePlate", {30558, 20}},
                                                                   {"PageEmpty", {17506 + 128, 4}},
                                                                   {"ResumePos", {17506 + 104, 4}}};
  // Each entry is {offset, size}. For example, ReadMarks at 6016 is 5216 + 800, directly after S.
  for (const auto& [name, where] : blocks) EXPECT_EQ(byName[name], where) << name;
}

TEST(SaveCodecLayout, GlobalFilesAreWhollyDescribed) {
  auto global = Layout<GlobalFile>([](auto& r, auto&& f) { DescribeGlobalFile(r, f); });
  // An empty result means the global and recollection descriptions account for every byte, from 0
  // to the file size.
  EXPECT_TRUE(Gaps(global, kGlobalFileSize).empty());
  // back() is the last field the description reports, so this pins where the global layout's final
  // field starts.
  EXPECT_EQ(global.back().offset, 640u);
  auto kaiso = Layout<RecollectionFile>([](auto& r, auto&& f) { DescribeRecollectionFile(r, f); });
  EXPECT_TRUE(Gaps(kaiso, kRecollectionFileSize).empty());
}

// Fills every field of a record with pseudo-random values.
template <class Record, class Describe>
Record Filled(uint32_t seed, Describe describe) {
  // Fields are filled in description order with one draw per scalar, so a given seed always
  // produces the same record.
  Record r;
  std::mt19937 rng(seed);
  // The generic lambda takes itself as `self` because it cannot name itself to recurse into nested
  // std::array elements.
  auto fill = [&](auto& self, auto& v) -> void {
    using T = std::remove_cvref_t<decltype(v)>;
    if constexpr (save_detail::IsStdArray<T>::value) {
      for (auto& e : v) self(self, e);
    } else {
      // Each scalar gets a draw converted to its own type, so narrow fields keep only the bits
      // that fit.
      v = T(rng());
    }
  };
  describe(r, [&](size_t, const char*, auto& member) { fill(fill, member); });
  return r;
}

TEST(SaveCodec, WritingWhatWasReadGivesTheSameBytes) {
  auto describe = [](auto& r, auto&& f) { DescribeSaveFile(r, f); };
  const SaveFile filled = Filled<SaveFile>(7, describe);
  const Bytes bytes = EncodeSaveFile(filled);
  // Encoding a full record gives exactly kSaveFileSize bytes. The later byte comparisons depend on
  // this.
  ASSERT_EQ(bytes.size(), kSaveFileSize);
  SaveFile read;
  DecodeSaveFile(bytes, read);
  // Equal bytes after a decode and re-encode covers every field, not only the three compared by
  // value below.
  EXPECT_EQ(EncodeSaveFile(read), bytes);
  EXPECT_EQ(read.Registers.ReturnPositions, filled.Registers.ReturnPositions);
  EXPECT_EQ(read.Names.LastVoice, filled.Names.LastVoice);
  EXPECT_EQ(read.PageColours, filled.PageColours);

  GlobalFile global = Filled<GlobalFile>(8, [](auto& r, auto&& f) { DescribeGlobalFile(r, f); });
  GlobalFile globalRead;
  DecodeGlobalFile(EncodeGlobalFile(global), globalRead);
  // The global file gets the same round trip with its own seed, again compared as encoded bytes.
  EXPECT_EQ(EncodeGlobalFile(globalRead), EncodeGlobalFile(global));
  RecollectionFile kaiso;
  // Table[499] takes bytes 499 * 4 = 1996 through 1999. Written little-endian, 0x78 comes first at
  // 1996 and 0x12 last at 1999.
  kaiso.Table[0] = -1;
  kaiso.Table[499] = 0x12345678;
  const Bytes kaisoBytes = EncodeRecollectionFile(kaiso);
  ASSERT_EQ(kaisoBytes.size(), kRecollectionFileSize);
  EXPECT_EQ(kaisoBytes[1996], 0x78);
  EXPECT_EQ(kaisoBytes[1999], 0x12);
  RecollectionFile kaisoRead;
  DecodeRecollectionFile(kaisoBytes, kaisoRead);
  EXPECT_EQ(kaisoRead.Table, kaiso.Table);
}

TEST(SaveCodec, FieldsAreLittleEndianAtTheirOffsetsAndSpareBytesAreZero) {
  SaveFile f;
  f.Registers.ClickWait = 0x01020304;
  f.Registers.PageEmpty = 1;
  f.Values[999] = -2;
  f.SystemValues[5] = 12;
  SetNameField(f.Names.CurrentScript, "day1");
  f.NameSlots[0] = {'v', 'u'};
  f.PageText[19][99] = 0x81;
  const Bytes b = EncodeSaveFile(f);
  // ClickWait sits at register offset 52, and its bytes appear low first: 04 03 02 01.
  EXPECT_EQ(Bytes(b.begin() + 17506 + 52, b.begin() + 17506 + 56), (Bytes{4, 3, 2, 1}));
  // PageEmpty is the register at offset 128, and only its low byte is checked.
  EXPECT_EQ(b[17506 + 128], 1);
  // Each V value takes 4 bytes from 1216, so V999 is at 1216 + 3996 = 5212, the last slot before S
  // at 5216.
  EXPECT_EQ(ReadS32(&b[1216 + 4 * 999]), -2);
  EXPECT_EQ(ReadS32(&b[5216 + 20]), 12);
  // The name is read as a C string, so the field must hold a NUL after "day1".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[30318])), "day1");
  EXPECT_EQ(b[31042], 'v');
  // PageText lines are 100 bytes (2000 / 20), so [19][99] is at 31682 + 1900 + 99 = 33681, the
  // last byte of the block.
  EXPECT_EQ(b[33681], 0x81);

  // A file with junk in its spare areas reads the same as one without; writing it back zeroes
  // them.
  Bytes junk = b;
  // The junk fills the same three spare ranges that the layout test expects as gaps.
  for (size_t i = 17506 + 4 * 30; i < 17506 + 4 * 32; ++i) junk[i] = 0xAA;
  for (size_t i = 17506 + 4 * 33; i < 17762; ++i) junk[i] = 0xAA;
  for (size_t i = 30018 + 560; i < 31042; ++i) junk[i] = 0xAA;
  SaveFile read;
  DecodeSaveFile(junk, read);
  // Decoding ignores the spare bytes and encoding writes them as zero, so the result equals `b`,
  // which came from a record with nothing in those ranges.
  EXPECT_EQ(EncodeSaveFile(read), b);
}

TEST(SaveCodec, AShortFileIsReadAsFarAsItGoes) {
  SaveFile f;
  f.Values[0] = 0x11111111;
  f.Values[1] = 0x22222222;
  const Bytes whole = EncodeSaveFile(f);
  SaveFile into;
  // These values were set before the read, so the test can show which parts the short file
  // overwrites and which it leaves.
  into.Values[0] = 5;
  into.Values[1] = 0x7FFFFFFF;
  into.Registers.GameMode = 4;
  // The file ends two bytes into V001: V000 is read, V001 takes two bytes, the rest stays.
  DecodeSaveFile(ByteView(whole.data(), 1216 + 6), into);
  EXPECT_EQ(into.Values[0], 0x11111111);
  // The file's last two bytes are the low bytes of V001, both 0x22. They replace the low half of
  // 0x7FFFFFFF and keep the high half: 0x7FFF2222.
  EXPECT_EQ(uint32_t(into.Values[1]), 0x7FFF2222u);
  // GameMode lies past the end of the shortened data, so it keeps the value set before the read.
  EXPECT_EQ(into.Registers.GameMode, 4);

  GlobalFile g;
  // Only the first 100 bytes exist, so GlobalFlags[0..99] take 0xFF. Index 100 and the later
  // ReadMarks keep the zeros of a fresh record.
  DecodeGlobalFile(Bytes(100, 0xFF), g);
  EXPECT_EQ(g.GlobalFlags[99], 0xFF);
  EXPECT_EQ(g.GlobalFlags[100], 0);
  EXPECT_EQ(g.ReadMarks[0], 0);
}

TEST(SaveHeader, DateCaptionTitleAndMap) {
  const CalendarTime when{2024, 8, 12, 9, 5, 7};
  auto header = FormatSaveHeader(when, 1, "\x8a\x43", false);  // 海
  const std::string text(header.data());
  // The first 20 bytes are the 19-character date and time followed by a space.
  EXPECT_EQ(text.substr(0, 20), "2024/08/12 09:05:07 ");
  // Bytes 20 to 35 hold the 16-byte caption for day index 1.
  EXPECT_EQ(sjis::ToUtf8Lossy(text.substr(20, 16)), "８月１２日（火）");
  // A space at byte 36 separates the caption from the title, which starts at byte 37.
  EXPECT_EQ(text.substr(36), " \x8a\x43");
  // Byte 63 stays NUL, so the header text always ends inside its 64 bytes.
  EXPECT_EQ(header[63], 0);

  auto captions = SplitSaveHeader(FormatSaveHeader(when, 0, "", true));
  // SplitSaveHeader returns the parts without the separating spaces. With the map flag and an
  // empty title, the title comes back as "(Map)".
  EXPECT_EQ(captions.DateTime, "2024/08/12 09:05:07");
  EXPECT_EQ(sjis::ToUtf8Lossy(captions.Day), "オープニング　　");
  EXPECT_EQ(captions.Title, "(Map)");

  // A day index outside the table keeps the title in its place.
  auto blank = SplitSaveHeader(FormatSaveHeader(when, 22, "t", false));
  // Index 22 is one past the table. The caption is replaced by blanks of the same 16-byte width,
  // so the title still starts at byte 37.
  EXPECT_EQ(sjis::ToUtf8Lossy(blank.Day), "　　　　　　　　");
  EXPECT_EQ(blank.Title, "t");
}

TEST(SaveHeader, LongTitlesAreCutAtACharacterBoundaryBeforeByte63) {
  std::string title;
  for (int i = 0; i < 20; ++i) title += "\x8a\x43";  // 40 bytes: 37 + 40 > 63
  auto header = FormatSaveHeader({}, 2, title, false);
  EXPECT_EQ(header[63], 0);
  const std::string t = SplitSaveHeader(header).Title;
  // Bytes 37 to 62 are 26 bytes. A two-byte character that would cross byte 63 is dropped whole
  // rather than split.
  EXPECT_EQ(t.size(), 26u);  // 13 whole characters fit in bytes 37..62
  std::string ascii(60, 'x');
  // A 60-byte ASCII title is cut to the same 26 bytes.
  EXPECT_EQ(SplitSaveHeader(FormatSaveHeader({}, 2, ascii, false)).Title.size(), 26u);
}

TEST(SaveHeader, DayCaptionsAreTheTable) {
  const char* const expected[kDayCaptions] = {
      "オープニング　　", "８月１２日（火）", "８月１３日（水）", "８月１４日（木）",
      "８月１５日（金）", "８月１６日（土）", "８月１７日（日）", "８月１８日（月）",
      "８月１９日（火）", "８月２０日（水）", "８月２１日（木）", "８月２２日（金）",
      "８月２３日（土）", "８月２４日（日）", "８月２５日（月）", "８月２６日（火）",
      "８月２７日（水）", "８月２８日（木）", "８月２９日（金）", "８月３０日（土）",
      "８月３１日（日）", "エンディング　　"};
  for (int i = 0; i < kDayCaptions; ++i) {
    // Every caption is exactly 16 bytes, which keeps the title's offset fixed at 37.
    EXPECT_EQ(DayCaption(i).size(), 16u);
    EXPECT_EQ(sjis::ToUtf8Lossy(DayCaption(i)), expected[i]) << i;
  }
  // DayCaption itself returns an empty string outside 0..21. The blank padding seen above comes
  // from FormatSaveHeader.
  EXPECT_TRUE(DayCaption(-1).empty());
  EXPECT_TRUE(DayCaption(22).empty());
}

TEST(SaveSanitize, ASoundFileHasNoProblems) {
  SaveFile f;
  f.Registers.CallDepth = 9;
  f.Registers.BacklogCount = 200;
  // Each value sits at the top of its accepted range. With 200 entries, a write position of 12059
  // (200 * 60 + 59) is still accepted.
  f.Registers.BacklogWritePos = 12000 + 59;
  f.Registers.GameMode = 4;
  f.Registers.ClickWait = 5;
  f.Registers.CursorLine = 19;
  f.Registers.CursorColumn = 99;
  f.Registers.ResumePos = 262144;
  EXPECT_TRUE(SanitizeSaveFile(f).empty());
  EXPECT_EQ(f.Registers.GameMode, 4);
}

TEST(SaveSanitize, EveryIndexingFieldIsClampedAndNamed) {
  // Each case gives the field name expected in the report, a damage applied to a default record,
  // and a check of the value after clamping.
  struct Case {
    const char* field;
    void (*damage)(SaveFile&);
    bool (*fixed)(const SaveFile&);
  };
  // Too-high values drop to the maximum and negative values rise to 0. GameMode 6 goes to 0,
  // WindowVisible 7 to 1, and NovelLayout -1 to 1. Each name field gets a NUL in its last byte.
  const Case cases[] = {
      {"CallDepth", [](SaveFile& f) { f.Registers.CallDepth = 10; },
       [](const SaveFile& f) { return f.Registers.CallDepth == 9; }},
      {"CallDepth", [](SaveFile& f) { f.Registers.CallDepth = -1; },
       [](const SaveFile& f) { return f.Registers.CallDepth == 0; }},
      {"ReturnPositions[3]", [](SaveFile& f) { f.Registers.ReturnPositions[3] = -5; },
       [](const SaveFile& f) { return f.Registers.ReturnPositions[3] == 0; }},
      {"ResumePos", [](SaveFile& f) { f.Registers.ResumePos = 1 << 30; },
       [](const SaveFile& f) { return f.Registers.ResumePos == 262144; }},
      {"LineStart", [](SaveFile& f) { f.Registers.LineStart = -1; },
       [](const SaveFile& f) { return f.Registers.LineStart == 0; }},
      {"LinePos", [](SaveFile& f) { f.Registers.LinePos = 256; },
       [](const SaveFile& f) { return f.Registers.LinePos == 255; }},
      {"BacklogCount",
       [](SaveFile& f) {
         // Only the count is out of range. Write position 12000 is left unreported once the count
         // is back at 200.
         f.Registers.BacklogCount = 201;
         f.Registers.BacklogWritePos = 12000;
       },
       [](const SaveFile& f) { return f.Registers.BacklogCount == 200; }},
      {"BacklogWritePos",
       [](SaveFile& f) {
         f.Registers.BacklogCount = 3;
         // A count of 3 limits the write position: the expected 239 is 3 * 60 + 59, the same rule
         // as 200 * 60 + 59 in the sound-file test.
         f.Registers.BacklogWritePos = 12000;
       },
       [](const SaveFile& f) { return f.Registers.BacklogWritePos == 239; }},
      {"TextCursorLine", [](SaveFile& f) { f.Registers.CursorLine = 20; },
       [](const SaveFile& f) { return f.Registers.CursorLine == 19; }},
      {"TextCursorColumn", [](SaveFile& f) { f.Registers.CursorColumn = -3; },
       [](const SaveFile& f) { return f.Registers.CursorColumn == 0; }},
      {"ClickWait", [](SaveFile& f) { f.Registers.ClickWait = 6; },
       [](const SaveFile& f) { return f.Registers.ClickWait == 5; }},
      {"GameMode", [](SaveFile& f) { f.Registers.GameMode = 6; },
       [](const SaveFile& f) { return f.Registers.GameMode == 0; }},
      {"TextWaitTicks", [](SaveFile& f) { f.Registers.TextWaitTicks = -9; },
       [](const SaveFile& f) { return f.Registers.TextWaitTicks == 0; }},
      {"WindowVisible", [](SaveFile& f) { f.Registers.WindowVisible = 7; },
       [](const SaveFile& f) { return f.Registers.WindowVisible == 1; }},
      {"NovelLayout", [](SaveFile& f) { f.Registers.NovelLayout = -1; },
       [](const SaveFile& f) { return f.Registers.NovelLayout == 1; }},
      {"CurrentScript", [](SaveFile& f) { f.Names.CurrentScript.fill('a'); },
       [](const SaveFile& f) { return NameText(f.Names.CurrentScript).size() == 29; }},
      {"CallStackNames[8]", [](SaveFile& f) { f.Names.CallStack[8].fill('a'); },
       [](const SaveFile& f) { return f.Names.CallStack[8][29] == 0; }},
      {"NamePlate", [](SaveFile& f) { f.Names.NamePlate.fill('x'); },
       [](const SaveFile& f) { return f.Names.NamePlate[19] == 0; }},
      {"NameSlots[12]", [](SaveFile& f) { f.NameSlots[12].fill('x'); },
       [](const SaveFile& f) { return f.NameSlots[12][31] == 0; }},
      {"Line", [](SaveFile& f) { f.Line.fill('x'); },
       [](const SaveFile& f) { return f.Line[255] == 0; }},
      {"Backlog[199]", [](SaveFile& f) { std::fill(f.Backlog.end() - 60, f.Backlog.end(), 'x'); },
       [](const SaveFile& f) { return f.Backlog.back() == 0; }},
  };
  // Each case starts from a fresh record, so the one damaged field is the only thing that can be
  // reported.
  for (const Case& c : cases) {
    SaveFile f;
    c.damage(f);
    auto problems = SanitizeSaveFile(f);
    ASSERT_EQ(problems.size(), 1u) << c.field;
    EXPECT_EQ(problems[0].Field, c.field);
    EXPECT_FALSE(problems[0].Action.empty());
    EXPECT_TRUE(c.fixed(f)) << c.field;
    // A second pass finding nothing shows the clamped value itself lies inside the range.
    EXPECT_TRUE(SanitizeSaveFile(f).empty()) << c.field << ": fixed once and for all";
  }
}

TEST(SaveSanitize, TheHiddenWindowViewComesBackAsTheStory) {
  SaveFile f;
  // GameMode 1 is rewritten to 0 without appearing in the problem list, unlike GameMode 6 above.
  f.Registers.GameMode = 1;
  EXPECT_TRUE(SanitizeSaveFile(f).empty());
  EXPECT_EQ(f.Registers.GameMode, 0);
}

}  // namespace
}  // namespace hotaru
