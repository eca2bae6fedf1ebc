/*
 * Tests for the staff-roll script parser, the ending-scroll list reader and the object sub-command
 * parser, each fed short literal inputs and checked field by field. Roll lines are sorted by their
 * first character into empty, comment, text or command, and a command's argument is read as up to
 * two integers. Roll text is cut into characters where a lead byte takes the next byte with it.
 * The scroll list is read as NUL-ended lines, and object commands are matched by their prefix and
 * then split on commas.
 */
#include "modes/staff_roll/roll_script.h"

#include <gtest/gtest.h>

#include <string>

#include "modes/ending_scroll/scroll_list.h"
#include "modes/objects/object_command.h"

namespace hotaru {
namespace {

using Kind = RollLine::Kind;

TEST(RollScript, LinesAndCommands) {
  // Each row is one line with its expected split. In "*gra A001,5", first stays 0 because "A001"
  // has no leading number, while second takes the 5.
  const struct {
    const char* line;
    Kind kind;
    RollCommand command;
    const char* argument;
    int32_t first, second;
  } cases[] = {
      {"", Kind::Empty, RollCommand::Unknown, "", 0, 0},
      {"; a note", Kind::Comment, RollCommand::Unknown, "; a note", 0, 0},
      {"STAFF", Kind::Text, RollCommand::Unknown, "STAFF", 0, 0},
      {" *put", Kind::Text, RollCommand::Unknown, " *put", 0, 0},
      {"*gra A001,5", Kind::Command, RollCommand::Gra, "A001,5", 0, 5},
      {"*music 12", Kind::Command, RollCommand::Music, "12", 12, 0},
      {"*pos 250,380", Kind::Command, RollCommand::Pos, "250,380", 250, 380},
      {"*pos 40", Kind::Command, RollCommand::Pos, "40", 40, 0},
      {"*pos -8, 7x", Kind::Command, RollCommand::Pos, "-8, 7x", -8, 7},
      {"*wait 50", Kind::Command, RollCommand::Wait, "50", 50, 0},
      {"*wait", Kind::Command, RollCommand::Wait, "", 0, 0},
      {"*put", Kind::Command, RollCommand::Put, "", 0, 0},
      {"*era", Kind::Command, RollCommand::Era, "", 0, 0},
      {"*end", Kind::Command, RollCommand::End, "", 0, 0},
      {"*type  4", Kind::Command, RollCommand::Type, "4", 4, 0},
      {"*dark 8", Kind::Command, RollCommand::Dark, "8", 8, 0},
      {"*click", Kind::Command, RollCommand::Click, "", 0, 0},
      {"*sepia", Kind::Command, RollCommand::Sepia, "", 0, 0},
      {"*puts", Kind::Command, RollCommand::Unknown, "", 0, 0},  // whole words only
      {"*PUT", Kind::Command, RollCommand::Unknown, "", 0, 0},
      {"*", Kind::Command, RollCommand::Unknown, "", 0, 0},
  };
  // Streaming c.line into each check names the row that failed.
  for (const auto& c : cases) {
    const RollLine line = ParseRollLine(c.line);
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.command, c.command) << c.line;
    EXPECT_EQ(line.argument, c.argument) << c.line;
    EXPECT_EQ(line.first, c.first) << c.line;
    EXPECT_EQ(line.second, c.second) << c.line;
  }
  // An unknown command still keeps its keyword, so "puts" comes back whole.
  EXPECT_EQ(ParseRollLine("*puts").keyword, "puts");
  EXPECT_EQ(RollCommandName(RollCommand::Sepia), "sepia");
}

TEST(RollScript, TextSplitsIntoCharactersWithBlanksEmpty) {
  // "ＡB　C" with a full-width blank, an ASCII blank and a lone lead byte at the end.
  const std::string text =
      "\x82\x60"
      "B\x81\x40 C\x82";
  // Six pieces: the two-byte character, 'B', both blanks, 'C' and the leftover byte.
  const std::vector<RollCharacter> chars = SplitRollText(text);
  ASSERT_EQ(chars.size(), 6u);
  EXPECT_EQ(chars[0].code, 0x8260);
  EXPECT_EQ(chars[0].bytes, "\x82\x60");
  EXPECT_EQ(chars[1].code, 'B');
  // Full-width and ASCII blanks both come back with code 0.
  EXPECT_EQ(chars[2].code, 0);
  EXPECT_EQ(chars[3].code, 0);
  EXPECT_EQ(chars[4].code, 'C');
  // A lead byte with nothing after it is kept on its own instead of being dropped.
  EXPECT_EQ(chars[5].bytes, "\x82");  // cut at the end of the line: one byte
}

// Wraps the string's bytes without copying, so embedded NULs stay visible to the parser; s must
// outlive the view.
ByteView View(const std::string& s) {
  return ByteView(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(EndingScrollList, LinesUpToTheClosingBrace) {
  // The explicit length 20 keeps the embedded NULs that a C string would cut off. Reading stops at
  // "}", so "after" is never read.
  const std::string list("one\0\0three\0}\0after\0", 20);
  EndingScrollList parsed = ParseEndingScrollList(View(list));
  EXPECT_EQ(parsed.Lines, (std::vector<std::string>{"one", "", "three"}));
  EXPECT_FALSE(parsed.Cut);

  // The last line is still taken when no NUL ends it.
  parsed = ParseEndingScrollList(View(std::string("a\0b", 3)));  // no brace, no final NUL
  EXPECT_EQ(parsed.Lines, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ParseEndingScrollList({}).Lines.empty());
  // Only a line that is exactly "}" closes the list, so " }" counts as a line.
  EXPECT_EQ(ParseEndingScrollList(View(std::string(" }\0}", 4))).Lines.size(), 1u);

  std::string tall;
  for (int i = 0; i < 1500; ++i) tall += std::to_string(i) + '\0';
  parsed = ParseEndingScrollList(View(tall));
  // 1500 lines are cut at the cap; the last kept line is "999", so 1000 lines survive, and Cut
  // reports the loss.
  EXPECT_EQ(parsed.Lines.size(), kMaxEndingScrollLines);
  EXPECT_EQ(parsed.Lines.back(), "999");
  EXPECT_TRUE(parsed.Cut);
}

// Fields are split on commas with blanks trimmed, and empty fields are kept.
TEST(ObjectCommand, SubCommandsByTheirPrefixes) {
  using A = ObjectAction;
  const struct {
    const char* text;
    A action;
    std::vector<std::string_view> fields;
  } cases[] = {
      {"load 3,B001", A::Load, {"3", "B001"}},
      {"del 3", A::Delete, {"3"}},
      {"set 1,V001+10,200,33", A::Set, {"1", "V001+10", "200", "33"}},
      {"set 1, 2 ,3", A::Set, {"1", "2", "3"}},
      {"era 1,2,3", A::Erase, {"1", "2", "3"}},
      {"b_make", A::MakeBuffer, {}},
      {"b_end", A::EndBuffer, {}},
      {"b_reset", A::ResetBuffer, {}},
      {"b_set 0,10,20", A::ComposeInBuffer, {"0", "10", "20"}},
      {"b_show", A::ShowBuffer, {}},
      {"fix 2,0,0", A::Fix, {"2", "0", "0"}},
      {"fix2,0,0,50", A::Fix, {"2", "0", "0", "50"}},
      {"set", A::Unknown, {}},  // "set " needs its blank
      {"b_set0", A::Unknown, {}},
      {"move 1", A::Unknown, {}},
      {"set 1,,3,", A::Set, {"1", "", "3", ""}},
  };
  // A prefix without its blank, as in "set" or "b_set0", gives Unknown with no fields, while
  // "fix2" parses with no blank at all.
  for (const auto& c : cases) {
    const ObjectCommand parsed = ParseObjectCommand(c.text);
    EXPECT_EQ(parsed.action, c.action) << c.text;
    EXPECT_EQ(parsed.fields, c.fields) << c.text;
  }
}

}  // namespace
}  // namespace hotaru
