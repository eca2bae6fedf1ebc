// The script reads command arguments into typed values before it calls the graphics and the
// sound: the picture commands and the voice lines.
#include <gtest/gtest.h>

#include <string>

#include "script/executor.h"
#include "script/picture_arguments.h"

namespace hotaru {
namespace {

TEST(CommandArguments, PictureNameTransitionAndPosition) {
  struct Case {
    std::string text, name;
    int transition;
    char position;
  } cases[] = {
      {"A001", "A001", -1, 0},
      {"A001,5", "A001", 5, 0},
      {"B001,L,0", "B001", 0, 'L'},
      {"B001 l 7", "B001", 7, 'L'},
      {"B002,r,12", "B002", 12, 'R'},
      {"B002,12,3", "B002", 3, 0},     // the last number counts
      {"C001]tail,4", "C001", -1, 0},  // the tag's "]" ends the name, and no flags follow
      {"A001,2]9", "A001", 2, 0},      // nor does anything count past "]"
      {std::string(70, 'A') + ",3", std::string(64, 'A'), -1, 0},  // the name stops at 64 bytes
      {"A001," + std::string(60, ' ') + "7", "A001", -1, 0},       // flags end at position 63
      {"", "", -1, 0},
  };
  for (const Case& c : cases) {
    const PictureRequest p = ParsePictureArgument(c.text);
    EXPECT_EQ(p.Name, c.name) << c.text;
    EXPECT_EQ(p.Transition, c.transition) << c.text;
    EXPECT_EQ(p.Position, c.position) << c.text;
  }
}

TEST(CommandArguments, ClearDirectAndScroll) {
  EXPECT_EQ(ParseClearFiguresArgument("0L").Side, 'L');
  EXPECT_EQ(ParseClearFiguresArgument("12r").Side, 'R');
  EXPECT_EQ(ParseClearFiguresArgument("12r").Transition, 12);
  EXPECT_EQ(ParseClearFiguresArgument("L").Transition, 0);
  EXPECT_EQ(ParseClearFiguresArgument("").Side, 0);

  const DirectRequest d = ParseDirectArgument("D001, 500,-30,40x");
  EXPECT_EQ(d.Name, "D001");
  EXPECT_EQ(d.Milliseconds, 500);
  EXPECT_EQ(d.X, -30);
  EXPECT_EQ(d.Y, 40);
  EXPECT_EQ(ParseDirectArgument(std::string(40, 'D')).Name, std::string(32, 'D'));
  EXPECT_EQ(ParseDirectArgument("D001").Milliseconds, 0);

  const ScrollRequest s = ParseScrollArgument("A010,2,10");
  EXPECT_EQ(s.Name, "A010");
  EXPECT_EQ(s.Direction, 2);
  EXPECT_EQ(s.Period, 10);
  EXPECT_EQ(s.Transition, 10);  // a missing field repeats the last one given
}

TEST(CommandArguments, VoiceLinesAndTheirVariants) {
  EXPECT_FALSE(ParseVoiceCall("*voice V001").Second);
  EXPECT_EQ(ParseVoiceCall("*voice V001").Name, "V001");
  EXPECT_TRUE(ParseVoiceCall("*voice2 V001").Second);
  EXPECT_EQ(ParseVoiceCall("*voice2 V001").Name, "V001");
  EXPECT_EQ(ParseVoiceCall("[voice2 V9]").Name, "V9]");
  EXPECT_EQ(ParseVoiceCall("*voi").Name, "");

  struct Case {
    bool second;
    int64_t variant;
    std::string letter;
  } cases[] = {{false, -1, ""}, {false, 0, "A"}, {false, 1, "B"}, {false, 2, "C"}, {false, 3, "D"},
               {false, 4, ""},  {true, 0, "A"},  {true, 1, "D"},  {true, 2, ""},   {true, -1, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(VoiceVariantLetter(c.second, c.variant), c.letter) << c.second << " " << c.variant;
}

}  // namespace
}  // namespace hotaru
