#include "common/sjis.h"

#include <gtest/gtest.h>

namespace hotaru {
namespace {

TEST(Sjis, LeadByteRuleOfTheGame) {
  struct Case {
    uint8_t byte;
    bool lead;
  } cases[] = {{0x00, true}, {0x1F, true}, {0x20, false}, {'A', false}, {0x7E, false},
               {0x7F, true}, {0x80, true}, {0x82, true},  {0xA1, true}, {0xFF, true}};
  for (auto c : cases) EXPECT_EQ(sjis::IsLeadByte(c.byte), c.lead) << int(c.byte);
}

TEST(Sjis, UpperCaseLeavesDoubleByteCharactersAlone) {
  // "ａ" is 0x82 0x81; its trail byte must not be touched, and "x" after it must be.
  EXPECT_EQ(sjis::UpperCase("ab\x82\x81x"), "AB\x82\x81X");
  // A trail byte in the ASCII letter range ("ソ" is 0x83 0x5C, "ド" is 0x83 0x68 = 'h').
  EXPECT_EQ(sjis::UpperCase("\x83\x68o"), "\x83\x68O");
  EXPECT_EQ(sjis::UpperCase("m01"), "M01");
}

TEST(Sjis, RoundTripsJapaneseThroughUtf8) {
  const std::string utf8 = "ＭＳ 明朝「こんにちは」";
  auto s = sjis::FromUtf8(utf8);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->substr(0, 9), "\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9");
  EXPECT_EQ(sjis::ToUtf8(*s), utf8);
}

TEST(Sjis, InvalidInputIsRefusedOrReplaced) {
  EXPECT_FALSE(sjis::FromUtf8("\xff\xfe"));
  EXPECT_EQ(sjis::ToUtf8Lossy("a\x81"), "a?");
  EXPECT_EQ(sjis::DecodeChar("\x82\xa0"), U'あ');
  EXPECT_EQ(sjis::DecodeChar("A"), U'A');
}

}  // namespace
}  // namespace hotaru
