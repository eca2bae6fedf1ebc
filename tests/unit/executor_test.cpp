// The executor and the commands, stepped directly over a game state on the headless platform.
#include "script/executor.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/sjis.h"
#include "script/script_compiler.h"
#include "script/script_memory.h"
#include "script/special_effects.h"
#include "script/variables.h"
#include "support/engine_fixture.h"

namespace hotaru {
namespace {

// Each step is one direct ExecutorStep call. Load compiles UTF-8 source and installs the bytes
// with load mode 1, not the kLoadAux used for lists.
class ExecutorTest : public test::EngineTest {
 protected:
  // Loads a script written in UTF-8 as the running story.
  void Load(const std::string& source, const std::string& name = "main") {
    CompiledScript c = CompileScriptSource(source);
    ASSERT_TRUE(c.ok());
    InstallScript(state(), name, c.bytes, 1);
  }
  // The page line as UTF-8, blanks where nothing stands, trailing blanks dropped.
  std::string Page(int line) {
    std::string s;
    const auto& row = state().Text.PageText[size_t(line)];
    // A cell holds one byte, and zero cells become blanks so the columns stay aligned before the
    // row is turned into UTF-8.
    for (size_t c = 0; c < row.size(); ++c) s += row[c] ? char(row[c]) : ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return sjis::ToUtf8Lossy(s);
  }
  int32_t& V(int n) { return state().Vars.Values[size_t(n)]; }
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) ExecutorStep(state());
  }
};

TEST_F(ExecutorTest, LinesThatDoNotYieldAreHandledAndTheFirstCharacterIsTypedInTheSameStep) {
  // The block between { and } is passed over, so "skipped" never reaches the page.
  Load("!V001=5;V002=V001*2\n:label\n;comment\n{\nskipped\n}\n>葵\nあい\n");
  Step();
  EXPECT_EQ(V(1), 5);
  EXPECT_EQ(V(2), 10);
  EXPECT_EQ(sjis::ToUtf8Lossy(state().Text.NamePlateText), "葵");
  EXPECT_EQ(Page(0), "  あ");  // the line opens one full-width cell in
  // NeedNextLine stays false while the line still has characters to type; it turns true only in
  // the step that reaches the line end.
  EXPECT_FALSE(state().Script.NeedNextLine);
  Step();
  EXPECT_EQ(Page(0), "  あい");
  Step();  // the line end
  EXPECT_TRUE(state().Script.NeedNextLine);
  EXPECT_EQ(state().Text.TextCursor.Line, 1);
}

TEST_F(ExecutorTest, WaitSigilsSetTheirWaitAndEndTheStep) {
  struct Case {
    const char* line;
    int32_t wait;
  } cases[] = {{"\\", 1}, {"~", 4}, {"+", 5}, {"=", 2}};
  for (const auto& c : cases) {
    // The assignment after the sigil shows whether the step went past the wait. ClickWait is
    // cleared so the next case starts with no wait.
    Load(std::string(c.line) + "\n!V001=1\n");
    V(1) = 0;
    Step();
    EXPECT_EQ(state().ClickWait, c.wait) << c.line;
    EXPECT_EQ(V(1), 0) << "the step ended at the wait";
    state().ClickWait = 0;
  }
}

TEST_F(ExecutorTest, NamedBlocksAreSkippedToTheirOwnEnd) {
  // Each block closes only at the } carrying its own name, so }:b does not end {:a, and V001=2 is
  // skipped with the rest.
  Load("{:a\n{:b\n!V001=1\n}:b\n!V001=2\n}:a\n!V002=3\nお\n");
  Step();
  EXPECT_EQ(V(1), 0);
  EXPECT_EQ(V(2), 3);
}

TEST_F(ExecutorTest, CharDelayZeroTypesTheWholeLineInOneStep) {
  Load("[delay 0]あいうえお\n\\\n");
  Step();
  EXPECT_EQ(Page(0), "  あいうえお");
  EXPECT_EQ(state().ClickWait, 0);
  EXPECT_TRUE(state().Script.NeedNextLine);
}

TEST_F(ExecutorTest, PercentPauses) {
  struct Case {
    const char* line;
    int32_t skip;
    int32_t ticks;
    const char* typedAfter;  // the page after the step that follows the pause
  } cases[] = {
      {"あ%い", 0, 10, "  あい"},
      {"あ%3い", 0, 3, "  あい"},
      {"あ%0い", 0, 10, "  あ0"},  // 0 counts as no number: the digit is typed
      {"あ%いう", 1, 0, "  あいう"},
  };
  for (const auto& c : cases) {
    state().SkipState = c.skip;
    Load(std::string(c.line) + "\n");
    state().Text.PageText = {};
    state().Text.TextCursor = {};
    // The same state carries over between cases, so the page, cursor and wait are cleared first.
    // With SkipState 1 the step runs straight through the pause and sets no ticks.
    state().TextWaitTicks = 0;
    Step();  // types あ (skipping: goes on to the pause)
    if (c.skip == 0) Step();  // the pause
    EXPECT_EQ(state().TextWaitTicks, c.ticks) << c.line;
    state().TextWaitTicks = 0;
    Step();
    EXPECT_EQ(Page(0), c.typedAfter) << c.line;
  }
}

TEST_F(ExecutorTest, TagsTypeValuesAndNames) {
  V(1) = 21;
  Load("[?V001*2]円[$1]\n");
  // Copies the two-byte character and its closing NUL.
  std::memcpy(state().NameSlots[1].data(), "\x8c\xa0", 3);  // "権"
  // With CharDelay 0 one step types the whole line, as the [delay 0] tag does.
  state().Script.CharDelay = 0;
  Step();
  EXPECT_EQ(Page(0), "  42円権");
}

TEST_F(ExecutorTest, FullWidthDollarDigitTypesTheNameSlotInTextAndSpeaker) {
  std::memcpy(state().NameSlots[0].data(), "Hiro", 5);
  Load(">＄０\n[delay 0]やあ＄０くん＄Ａ。\n");
  Step();
  EXPECT_EQ(state().Text.NamePlateText, "Hiro");
  EXPECT_EQ(Page(0), "  やあHiroくん。");  // "＄" without a digit: 4 bytes skipped
}

TEST_F(ExecutorTest, IfRunsTheGuardedCommandInTheSameStepOrJumps) {
  V(1) = 1;
  // A true test with a command runs it and goes on to the next line. A true test with a label
  // jumps and ends the step, and a false test ends the step without running either.
  Load("*if (V001=1) *calc V002=7\n!V003=1\n");
  Step();
  EXPECT_EQ(V(2), 7);
  EXPECT_EQ(V(3), 1);  // the guarded command went on in the same step

  Load("*if (V001=1) there\n!V003=5\n:there\n!V004=1\n");
  V(3) = 0;
  Step();
  EXPECT_EQ(V(3), 0);
  Step();
  EXPECT_EQ(V(4), 1);
  EXPECT_EQ(V(3), 0);

  Load("*if (V001=2) *calc V005=1\n!V006=1\n");
  Step();
  EXPECT_EQ(V(5), 0);
  EXPECT_EQ(V(6), 0);  // false: the step ended
  Step();
  EXPECT_EQ(V(6), 1);
}

TEST_F(ExecutorTest, ComputedJumpIntoABlock) {
  const char* script = "*cjmp\n{\n!V001=0\n*go out\n{\n!V001=1\n*go out\n{\n!V001=2\n*go out\n}\n"
                       "!V001=9\n:out\n!V002=1\n";
  struct Case {
    int32_t g1, v1;
  } cases[] = {{0, 0}, {2, 2}, {5, 9}};
  for (const auto& c : cases) {
    state().Vars.Values[kValueG + 1] = c.g1;
    V(1) = -1;
    V(2) = 0;
    Load(script);
    Step();
    EXPECT_EQ(V(1), c.v1) << "G1 = " << c.g1;
    EXPECT_EQ(V(2), 1);
  }
}

TEST_F(ExecutorTest, EndWithAnEmptyStackGoesOn) {
  Load("*end\n!V001=1\n");
  Step(2);
  EXPECT_EQ(V(1), 1);
  EXPECT_EQ(state().Script.CallDepth, 0);
}

TEST_F(ExecutorTest, CallOfAMissingScriptContinuesAfterTheCall) {
  Load("*call nowhere\n!V001=1\n");
  Step(2);
  // The failed call pushes nothing, so the depth stays at zero.
  EXPECT_EQ(state().Script.CallDepth, 0);
  EXPECT_EQ(V(1), 1);
}

TEST_F(ExecutorTest, ExitOutsideAReplayOnlyEndsTheStep) {
  Load("*exit\n!V001=1\n");
  Step();
  EXPECT_EQ(V(1), 0);
  Step();
  EXPECT_EQ(V(1), 1);
}

TEST_F(ExecutorTest, StringCutsAtThirtyOneBytesAndRefusesABadSlot) {
  // The 36-character text keeps its first 31 bytes, leaving room for the NUL. The slot "x" stores
  // nothing but does not stop the line after it.
  Load("*string 3 abcdefghijklmnopqrstuvwxyz0123456789\n*string x nope\n!V001=1\n");
  Step();
  EXPECT_EQ(std::string(state().NameSlots[3].data()), "abcdefghijklmnopqrstuvwxyz01234");
  EXPECT_EQ(V(1), 1);
}

TEST_F(ExecutorTest, MarkStopsSkippingAtUnreadTextOnlyWithSeen) {
  // With Seen 0 a mark never stops skipping. With Seen 1 the first pass over mark 7 clears
  // SkipState, and a later pass over the same mark keeps skipping.
  state().Settings.Seen = 0;
  state().SkipState = 1;
  Load("*mark 7\n*mark 7\n");
  Step();
  EXPECT_EQ(state().SkipState, 1);
  state().Settings.Seen = 1;
  Load("*mark 7\n!V001=1\n");
  Step();
  EXPECT_EQ(state().SkipState, 0);  // first pass over the mark
  state().SkipState = 1;
  Load("*mark 7\n!V001=1\n");
  Step();
  EXPECT_EQ(state().SkipState, 1);  // read before
}

TEST_F(ExecutorTest, CompletionRateCountsTheStoryFlags) {
  EXPECT_EQ(CompletionPercent(state()), 0);
  for (int n : {1, 38, 101, 607}) SetFlag(state(), FlagSpace::E, n);
  SetFlag(state(), FlagSpace::E, 39);  // not one of the counted flags
  // Four counted flags out of 228: 400 / 228 is 1 in integer division.
  EXPECT_EQ(CompletionPercent(state()), 4 * 100 / 228);
}

TEST_F(ExecutorTest, AScriptThatLoopsWithoutWaitingDoesNotHoldTheGame) {
  Load(":a\n*go a\n");
  Step();  // returns: the step gives up after its line budget
  EXPECT_EQ(state().ClickWait, 0);
}

}  // namespace
}  // namespace hotaru
