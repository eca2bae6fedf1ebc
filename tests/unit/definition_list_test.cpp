/*
 * Checks the definition-list reader over text installed as the auxiliary script entry, the comma
 * field splitter, and the two integer parsers. Define installs the given bytes under the name
 * "def" with kLoadAux. ReadDefLine then walks that entry by a position it advances past each
 * NUL-ended line. DefLinesLeft and FindDefSection read the same installed bytes, so each fixture
 * test calls Define before reading. A second Define replaces the first list instead of adding to
 * it.
 */
#include "script/definition_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/sjis.h"
#include "script/script_memory.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

class DefinitionListTest : public ::testing::Test {
 protected:
  // owner is declared before state so it is built first, and the reference binds to a live object.
  std::unique_ptr<GameState> owner = std::make_unique<GameState>();
  GameState& state = *owner;

  void Define(std::string_view text) {
    InstallScript(state, "def", ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                  kLoadAux);
  }
};

TEST(GetField, Examples) {
  // Fields are counted from 0 and split on commas with blanks kept; an empty field, an index past
  // the last field, or a negative index all give an empty string.
  struct Case {
    const char* line;
    int n;
    const char* field;
  } cases[] = {{"A,,B", 0, "A"}, {"A,,B", 1, ""},   {"A,,B", 2, "B"}, {"A,,B", 3, ""},
               {"", 0, ""},      {"A,", 1, ""},     {"A,", 0, "A"},   {" a , b", 1, " b"},
               {"x", -1, ""},    {"1,2,3", 2, "3"}, {",", 0, ""}};
  for (const auto& c : cases) EXPECT_EQ(GetField(c.line, c.n), c.field) << c.line << " " << c.n;
}

TEST_F(DefinitionListTest, ReadsLinesUpToTheLength) {
  // Fifteen bytes: "first", NUL, an empty line's NUL, "third,x", NUL; passing the length keeps the
  // embedded NULs, which a plain C string would cut off.
  Define(std::string("first\0\0third,x\0", 15));
  int32_t pos = 0;
  EXPECT_EQ(ReadDefLine(state, pos), "first");
  EXPECT_EQ(pos, 6);
  EXPECT_EQ(ReadDefLine(state, pos), "");
  EXPECT_EQ(ReadDefLine(state, pos), "third,x");
  EXPECT_FALSE(DefLinesLeft(state, pos));
  // Reading at the end gives an empty line and leaves pos at the entry length instead of past it.
  EXPECT_EQ(ReadDefLine(state, pos), "");
  EXPECT_EQ(pos, state.Script.AuxScriptLength);
  // A negative position reads as if from the start.
  pos = -4;
  EXPECT_EQ(ReadDefLine(state, pos), "first");
}

TEST_F(DefinitionListTest, AListWithoutItsTerminatorEndsAtTheEntryEnd) {
  Define("a\nb");  // stored without NULs: one line, closed at load
  int32_t pos = 0;
  int lines = 0;
  while (DefLinesLeft(state, pos)) {
    const std::string line = ReadDefLine(state, pos);
    // The loop ends either at an :END line or when the entry runs out; here only the second
    // happens, after one line.
    if (line == ":END") break;
    ++lines;
  }
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(pos, state.Script.AuxScriptLength);
}

TEST_F(DefinitionListTest, SectionSearchIgnoresCase) {
  Define(std::string(":pos\0" "1,2\0" ":cg\0" "a,b\0" ":END\0", 23));
  // FindDefSection gives the position just after the matching header line, so ":Pos" gives 5, the
  // start of "1,2". Whole lines are matched, so ":C" does not find ":cg".
  auto at = FindDefSection(state, ":CG");
  ASSERT_TRUE(at);
  int32_t pos = *at;
  EXPECT_EQ(sjis::UpperCase(ReadDefLine(state, pos)), "A,B");
  EXPECT_EQ(FindDefSection(state, ":Pos"), 5);
  EXPECT_FALSE(FindDefSection(state, ":MISSING"));
  EXPECT_FALSE(FindDefSection(state, ":C"));
}

TEST_F(DefinitionListTest, LoadingReplacesTheListBefore) {
  Define("map list");
  Define("gallery");
  // Eight is "gallery" plus the NUL that closes it at load, so nothing of "map list" is left.
  EXPECT_EQ(state.Script.AuxScriptLength, 8);
  int32_t pos = 0;
  EXPECT_EQ(ReadDefLine(state, pos), "gallery");
}

TEST(NumberText, StrictConversion) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {{"0", 0},          {"42", 42},        {"-7", -7},          {"+7", 7},
               {"007", 7},        {"", std::nullopt}, {"-", std::nullopt}, {" 1", std::nullopt},
               {"1 ", std::nullopt}, {"1a", std::nullopt}, {"0x10", std::nullopt},
               {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
               {"2147483648", std::nullopt}, {"99999999999999999999", std::nullopt}};
  // Only an optional sign and decimal digits filling the whole text are accepted, within int32
  // range; blanks, letters, a hex prefix or overflow give nullopt.
  for (const auto& c : cases) EXPECT_EQ(ParseStrictInt(c.text), c.value) << c.text;
}

TEST(NumberText, LenientConversion) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"", 0},      {"x", 0},       {"  12ab", 12}, {"\t-3,4", -3}, {"+5", 5},
               {"- 5", 0},   {"007", 7},     {"12 34", 12},  {"4294967297", 1}};
  // Leading blanks are skipped and a signed digit run is read up to the first other character; no
  // digits gives 0, and overflow wraps, so 4294967297 (2^32 + 1) gives 1.
  for (const auto& c : cases) EXPECT_EQ(ParseLenientInt(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace hotaru
