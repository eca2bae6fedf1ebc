// The hot-area definitions of the list "map": what the game reads, and the check the script
// tool makes of a whole list.
#include "text/hot_area_list.h"

#include <gtest/gtest.h>

#include <string>

namespace hotaru {
namespace {

// Source lines to the stored form: every line NUL-ended.
std::string List(std::string_view lines) {
  std::string out(lines);
  for (char& c : out) {
    if (c == '\n') c = '\0';
  }
  return out;
}

TEST(HotAreaList, ReadsTheAreasOfOneLabel) {
  const std::string list = List(
      ":hall\n1\nx,1,2,3,4\n:ROOM\n3\ndoor,200,100,100,200\n#box,1,2,3,4,10,20,30,40\n"
      "#pic,1,2,3,4,10,20,30,40,500,600\n:END\n");
  const HotAreaSet set = ParseHotAreas(list, "room");
  ASSERT_TRUE(set.found);
  ASSERT_EQ(set.areas.size(), 3u);
  EXPECT_EQ(set.areas[0].key, "door");
  EXPECT_EQ(set.areas[0].rect.Left, 100);  // given right to left: turned round
  EXPECT_EQ(set.areas[0].rect.Right, 200);
  EXPECT_EQ(set.areas[1].extra.DestX, 10);  // no destination: the source's own corner
  EXPECT_EQ(set.areas[1].extra.DestY, 20);
  EXPECT_EQ(set.areas[2].extra.DestX, 500);
  EXPECT_EQ(set.areas[2].extra.Bottom, 40);
  EXPECT_FALSE(ParseHotAreas(list, "ROO").found);
  EXPECT_TRUE(ParseHotAreas(list, "HALL").found);
}

TEST(HotAreaList, BlankLinesAreSkippedEverywhere) {
  const std::string plain = List(":ROOM\n2\na,1,1,5,5\nb,6,6,9,9\n");
  const std::string blanks = List("\n:ROOM\n\n2\n\na,1,1,5,5\n\n\nb,6,6,9,9\n\n");
  const HotAreaSet a = ParseHotAreas(plain, "ROOM"), b = ParseHotAreas(blanks, "ROOM");
  ASSERT_EQ(b.areas.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.areas[i].key, b.areas[i].key);
    EXPECT_EQ(a.areas[i].rect.Right, b.areas[i].rect.Right);
  }
  // Only blank lines where the areas should be: none is made up.
  EXPECT_TRUE(ParseHotAreas(List(":ROOM\n3\na,1,1,5,5\n\n\n"), "ROOM").areas.size() == 1);
}

TEST(HotAreaList, CountsAreReadAsTheGameDoes) {
  // The count decides how many lines are areas, whatever they hold; it is at most 32.
  EXPECT_EQ(ParseHotAreas(List(":A\n2\na,1,1,2,2\n:B\n1\nb,1,1,2,2\n"), "A").areas.size(), 2u);
  std::string many = ":A\n99\n";
  for (int i = 0; i < 40; ++i) many += "k,0,0,1,1\n";
  EXPECT_EQ(ParseHotAreas(List(many), "A").areas.size(), 32u);
  EXPECT_TRUE(ParseHotAreas(List(":A\n-3\nk,0,0,1,1\n"), "A").areas.empty());
  // Numbers saturate far inside 32 bits: sizes and corners stay computable.
  const HotAreaSet huge = ParseHotAreas(List(":A\n1\nk,-99999999999,0,99999999999,1\n"), "A");
  ASSERT_EQ(huge.areas.size(), 1u);
  EXPECT_LT(huge.areas[0].rect.Right, 2000000000);
  EXPECT_GT(huge.areas[0].rect.Left, -2000000000);
}

TEST(HotAreaList, TheCheckNamesEachFaultWithItsLine) {
  const std::string list = List(
      "stray\n"                  // 1
      ":ROOM\n"                  // 2
      "2\n"                      // 3
      "door,1,2,3\n"             // 4: a field short
      "\n"                       // 5
      "#box,1,2,3,4,5,6,7,x8\n"  // 6: not a number
      "left over\n"              // 7
      ":HALL\n"                  // 8
      "two\n"                    // 9
      ":room\n"                  // 10: given again
      "3\n"                      // 11
      "a,1,2,3,4\n"              // 12
      ":NEXT\n"                  // 13: where an area was expected
      "1\n"                      // 14
      "b,1,2,3,4\n");            // 15
  const auto problems = CheckHotAreaList(list);
  std::vector<std::pair<int, std::string>> expected = {
      {1, "line 'stray' before any label"},
      {4, "area 'door' has 4 fields; 5 are needed"},
      {6, "field 9 'x8' is not a number (read as 0)"},
      {7, "line 'left over' after the 2 areas of ':ROOM': never read"},
      {9, "the count of ':HALL', 'two', is not a number (read as 0)"},
      {10, "label ':room' is given again (line 2); the first one is used"},
      {13,
       "label ':NEXT' where area 2 of ':room' was expected (its count is 3); the game reads "
       "it as an area"},
  };
  ASSERT_EQ(problems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(problems[i].line, expected[i].first) << problems[i].message;
    EXPECT_EQ(problems[i].message, expected[i].second);
  }
  EXPECT_TRUE(CheckHotAreaList(List(":ROOM\n\n1\n\n#a,1,2,3,4,5,6,7,8,9,10\n\n")).empty());
}

}  // namespace
}  // namespace hotaru
