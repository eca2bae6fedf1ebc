// Capture and restore of a save against GameState: a filled state survives the file byte for byte.
#include "system/save_state.h"

#include <gtest/gtest.h>

#include <random>

#include "support/engine_fixture.h"

namespace hotaru {
namespace {

class SaveStateTest : public test::EngineTest {
 protected:
  // Every field a save file keeps, set to something other than its start value.
  static void Fill(GameState& s, uint32_t seed) {
    std::mt19937 rng(seed);
    // The `bytes` helper overwrites every byte of an area with a draw from the seeded generator.
    auto bytes = [&](auto& area) {
      for (auto& b : area) b = uint8_t(rng());
    };
    // The `name` helper builds `length` random capital letters, so every name's length is known to
    // fit its field.
    auto name = [&](int length) {
      std::string n;
      for (int i = 0; i < length; ++i) n += char('A' + rng() % 26);
      return n;
    };
    bytes(s.Vars.Flags);
    bytes(s.Vars.SaveTable);
    for (auto& v : s.Vars.Values) v = int32_t(rng());
    bytes(s.Text.ReadMarks);
    s.Script.CallDepth = 3;
    for (auto& slot : s.Script.CallStack) {
      // Names of 1 to 29 characters leave room for a NUL in the 30-byte fields. Positions stay
      // below 262144, the ResumePos limit.
      slot.Name = name(1 + int(rng() % 29));
      slot.Position = int32_t(rng() % 262144);
    }
    s.Text.WindowVisible = true;
    s.TextWaitTicks = 4;
    s.Script.CharDelay = 2;
    s.ClickWait = 5;
    s.GameMode = kModeMap;
    s.Layers.NoUpdate = true;
    s.StoredEngineFlag = 77;
    s.Text.TextCursor = {2, 41};
    s.Text.LargeFont = true;
    s.Text.TextColour = 3;
    s.Text.BacklogCount = 150;
    // 150 * 60 + 7 is within the count * 60 + 59 limit, so sanitizing reports nothing.
    s.Text.BacklogWritePos = 150 * 60 + 7;
    s.Script.ScriptRunning = true;
    s.Script.NeedNextLine = false;
    s.Script.LineStart = 1000;
    s.Script.ScriptPos = 1020;
    s.Script.ScriptLength = 5000;
    s.Script.LinePos = 12;
    s.Text.NovelLayout = false;
    s.Text.PageEmpty = false;
    bytes(s.Text.Backlog);
    // Each 60-byte backlog entry ends in NUL, as the sanitizer requires.
    for (size_t end = 59; end < s.Text.Backlog.size(); end += 60) s.Text.Backlog[end] = 0;
    bytes(s.Script.LineBuffer);
    // The line buffer also ends in NUL, for the same reason.
    s.Script.LineBuffer.back() = 0;
    s.Script.StartScriptName = "main";
    s.Script.CurrentScriptName = "day1";
    s.Layers.CurrentBgName = "A001";
    s.Layers.CurrentFigureName = "B010";
    s.Layers.CurrentFaceName = "C003";
    s.Layers.CurrentRightFigureName = "B020";
    s.SceneName = "scene3";
    s.Sound.LoopEffectName = "SE_RAIN";
    s.Sound.LastVoice = "V0001";
    s.Text.NamePlateText = name(19);
    for (auto& slot : s.NameSlots) {
      // rng() % 31 gives 0 to 30 letters. The slot is zeroed first, so every name is followed by
      // NUL.
      const std::string n = name(int(rng() % 31));
      slot.fill(0);
      std::copy(n.begin(), n.end(), slot.begin());
    }
    for (auto& line : s.Text.PageText) bytes(line);
    for (auto& line : s.Text.PageColours) bytes(line);
    s.SaveTitle = "title";
  }
};

TEST_F(SaveStateTest, AFilledStateComesBackByteForByte) {
  const CalendarTime when{2024, 8, 12, 21, 30, 0};
  Fill(state(), 11);
  const Bytes written = EncodeSaveFile(CaptureSave(state(), when));

  auto fresh = std::make_unique<GameState>();
  SaveFile read;
  DecodeSaveFile(written, read);
  // Any reported problem means the filled state captured values outside an accepted range.
  for (const SaveProblem& p : SanitizeSaveFile(read)) ADD_FAILURE() << p.Field << ": " << p.Action;
  RestoreSave(*fresh, read);
  // These two values are not restored from the record, so they are copied by hand before the
  // second capture.
  fresh->Script.ScriptLength = read.Registers.ScriptLength;  // what the reload would set
  fresh->SaveTitle = state().SaveTitle;
  const Bytes again = EncodeSaveFile(CaptureSave(*fresh, when));
  ASSERT_EQ(again.size(), written.size());
  // Comparing byte by byte reports the first differing offset instead of two whole vectors.
  for (size_t i = 0; i < written.size(); ++i)
    ASSERT_EQ(again[i], written[i]) << "first difference at byte " << i;

  // The state itself, where the file keeps it whole.
  EXPECT_EQ(fresh->Vars.Values[999], state().Vars.Values[999]);
  EXPECT_EQ(fresh->Vars.S(199), state().Vars.S(199));
  EXPECT_EQ(fresh->Script.CallStack[8].Name, state().Script.CallStack[8].Name);
  EXPECT_EQ(fresh->Script.ScriptPos, 1020);
  EXPECT_EQ(fresh->Text.NamePlateText, state().Text.NamePlateText);
  EXPECT_EQ(fresh->Text.ReadMarks, state().Text.ReadMarks);
  EXPECT_EQ(fresh->StoredEngineFlag, 77);
  EXPECT_EQ(fresh->GameMode, kModeMap);
}

TEST_F(SaveStateTest, WhatTheFileDoesNotKeepIsLeftAlone) {
  Fill(state(), 12);
  GameState& s = state();
  s.Vars.Values[kValueP + 5] = 55;    // P is not in save files
  s.Vars.Values[kValueS + 200] = 66;  // nor S200 and above
  s.Vars.Values[kValueG + 1] = 77;    // nor the global values
  SaveFile empty;
  // Restoring an empty record still leaves P, S200 and above, and the global values as they were.
  RestoreSave(s, empty);
  EXPECT_EQ(s.Vars.Values[kValueP + 5], 55);
  EXPECT_EQ(s.Vars.Values[kValueS + 200], 66);
  EXPECT_EQ(s.Vars.Values[kValueG + 1], 77);
  // E and the picture-seen flags belong to the global file, not to a slot.
  SaveFile withFlags;
  withFlags.StoryFlags.fill(0xFF);
  s.Vars.Flags.fill(0);
  RestoreSave(s, withFlags);
  // Only the F part of the flags comes from the slot's StoryFlags. The E part and the seen-picture
  // part stay 0.
  EXPECT_EQ(s.Vars.Flags[kFlagBytesF], 0xFF);
  EXPECT_EQ(s.Vars.Flags[kFlagBytesE], 0);
  EXPECT_EQ(s.Vars.Flags[kFlagBytesSeen], 0);
}

TEST_F(SaveStateTest, AChoiceResumesAtTheLineThatOfferedIt) {
  GameState& s = state();
  s.Script.ScriptPos = 300;
  s.Script.LineStart = 250;
  // ResumePosition normally returns ScriptPos. During a window-list interaction it returns
  // LineStart, and once S(BacktoPosition) is set to 120, that value is returned instead.
  EXPECT_EQ(ResumePosition(s), 300);
  s.InteractionKind = kInteractionWindowList;
  EXPECT_EQ(ResumePosition(s), 250);
  s.Vars.S(BacktoPosition) = 120;
  EXPECT_EQ(ResumePosition(s), 120);
  // CaptureSave stores the same resume position in the ResumePos register.
  EXPECT_EQ(CaptureSave(s, {}).Registers.ResumePos, 120);
}

TEST_F(SaveStateTest, TheHeaderCarriesTheDayCaptionTitleAndMap) {
  GameState& s = state();
  // Values[900] set to 1 selects day caption 1.
  s.Vars.Values[900] = 1;
  s.SaveTitle = "abc";
  s.GameMode = kModeMap;
  const SaveCaptions c = SplitSaveHeader(CaptureSave(s, {2024, 8, 12, 21, 30, 5}).Header);
  EXPECT_EQ(c.DateTime, "2024/08/12 21:30:05");
  EXPECT_EQ(c.Day, DayCaption(1));
  // In map mode, "(Map)" is appended directly after the title, with no space.
  EXPECT_EQ(c.Title, "abc(Map)");
}

}  // namespace
}  // namespace hotaru
