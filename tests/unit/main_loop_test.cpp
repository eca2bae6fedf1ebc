/*
 * Tests the pass and tick logic that drives the engine between script steps, using the fixture's
 * engine state and its virtual platform clock. PassSleep is checked as a pure function. AppIdle is
 * checked for how long a pass sleeps and for what it updates once per pass. Timer1Timer is checked
 * for which counters one tick moves, given the guards that freeze them. Each TEST_F starts from
 * the fixture's state, and tests that loop over cases reset whatever fields they depend on.
 */
#include "shell/main_loop.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace hotaru {
namespace {

// The sleep is the pass budget minus the time already spent, never below zero. The budget is 30 ms
// with auto off and 5 × level + 15 with auto on, so level 6 gives 45. The elapsed time is the
// unsigned difference now - t0, so in the last case it is 0x4 - 0xFFFFFFF0 = 20 across the wrap,
// which leaves 30 - 20 = 10.
TEST(PassSleep, BudgetOfAPass) {
  struct Case {
    uint32_t t0, now;
    int32_t autoLevel;
    uint32_t sleep;
  } cases[] = {
      {1000, 1000, 0, 30},   // nothing done yet: the whole 30 ms
      {1000, 1012, 0, 18},   //
      {1000, 1030, 0, 0},    // exactly spent
      {1000, 1045, 0, 0},    // work took longer: no sleep
      {1000, 1000, 6, 45},   // auto: 5 x level + 15
      {1000, 1000, 1, 20},   //
      {1000, 1000, 10, 65},  //
      {1000, 1070, 10, 0},   //
      {0xFFFFFFF0u, 0xFFFFFFF0u, 0, 30},  // across the wrap of the tick counter
      {0xFFFFFFF0u, 0x00000004u, 0, 10},  //
  };
  for (const auto& c : cases)
    EXPECT_EQ(PassSleep(c.t0, c.now, c.autoLevel), c.sleep)
        << c.t0 << " " << c.now << " " << c.autoLevel;
}

class MainLoopTest : public test::EngineTest {};

// No time passes inside a pass here, so the whole budget is slept and the fixture's clock moves by
// exactly that budget.
TEST_F(MainLoopTest, APassLastsThirtyMillisecondsOrTheAutoBudget) {
  struct Case {
    int32_t autoLevel;
    uint32_t ms;
  } cases[] = {{0, 30}, {6, 45}, {1, 20}};
  for (const auto& c : cases) {
    state().AutoLevel = c.autoLevel;
    uint32_t before = platform().Ticks();
    AppIdle(state());
    EXPECT_EQ(platform().Ticks() - before, c.ms) << "auto level " << c.autoLevel;
  }
}

// The fixture's starting mode is one in which each pass steps the generator. Two passes must equal
// two Next() calls from the saved state.
TEST_F(MainLoopTest, EveryPassCountsAndDrawsOneRandomNumberInScriptMode) {
  uint32_t rngBefore = state().Random.State;
  AppIdle(state());
  AppIdle(state());
  EXPECT_EQ(state().PassCounter, 2);
  Rng expected;
  expected.State = rngBefore;
  expected.Next();
  expected.Next();
  EXPECT_EQ(state().Random.State, expected.State);

  // Not in script mode: the generator rests.
  state().GameMode = kModeMap;
  uint32_t held = state().Random.State;
  AppIdle(state());
  EXPECT_EQ(state().Random.State, held);
}

// Skip state 1 clears wait kinds 1, 2, 4 and 5 in a single pass.
TEST_F(MainLoopTest, SkippingClearsEveryWaitAtTheNextPass) {
  for (int wait : {1, 2, 4, 5}) {
    state().SkipState = 1;
    state().ClickWait = wait;
    AppIdle(state());
    EXPECT_EQ(state().ClickWait, 0) << wait;
  }
}

// The debounce drops by one per pass and then stays at zero; it never goes negative.
TEST_F(MainLoopTest, DebounceCountsDownOncePerPass) {
  state().ClickDebounce = 2;
  AppIdle(state());
  EXPECT_EQ(state().ClickDebounce, 1);
  AppIdle(state());
  AppIdle(state());
  EXPECT_EQ(state().ClickDebounce, 0);
}

// The timer's decisions: what one tick changes, given the guard state.
TEST_F(MainLoopTest, TimerTickDecisions) {
  // Columns are name, backlog, effect, then mode through autoDelay as inputs, then the three
  // expected values. Any one guard (backlog open, effect busy, mode 4, save screen, or an
  // interaction without a prompt) freezes all three counters. A text pause takes the tick before
  // the click wait: textWait 1 with autoDelay 1 ends at textWait 0, while the wait and the delay
  // are untouched. With auto on, a delay of 1 or 0 releases the wait, and a larger delay only
  // counts down.
  struct Case {
    const char* name;
    bool backlog, effect;
    int32_t mode, saveScreen, interaction, prompt, textWait, clickWait, autoLevel, autoDelay;
    // Expected after the tick:
    int32_t textWaitAfter, clickWaitAfter, autoDelayAfter;
  } cases[] = {
      {"counts a timed pause down", false, false, 0, 0, 0, 0, 3, 1, 0, 0, 2, 1, 0},
      {"backlog open: nothing counts", true, false, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0},
      {"effect running: nothing", false, true, 0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0},
      {"special screen: nothing", false, false, 4, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0},
      {"save screen: nothing", false, false, 0, 2, 0, 0, 3, 0, 0, 0, 3, 0, 0},
      {"choice open: nothing", false, false, 0, 0, 1, 0, 3, 3, 5, 1, 3, 3, 1},
      {"choice and prompt: counts", false, false, 0, 0, 1, 1, 3, 0, 0, 0, 2, 0, 0},
      {"waiting, auto off: stays", false, false, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0},
      {"auto delay counts down", false, false, 0, 0, 0, 0, 0, 1, 3, 4, 0, 1, 3},
      {"auto delay expires: released", false, false, 0, 0, 0, 0, 0, 2, 3, 1, 0, 0, 0},
      {"auto with delay 0: released", false, false, 0, 0, 0, 0, 0, 4, 3, 0, 0, 0, 0},
      {"pause first, then the wait", false, false, 0, 0, 0, 0, 1, 1, 3, 1, 0, 1, 1},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh GameState so that no earlier tick leaks into it.
    state() = GameState();
    state().Text.BacklogOpen = c.backlog;
    state().EffectBusy = c.effect;
    state().GameMode = c.mode;
    state().SaveLoadScreen = c.saveScreen;
    state().InteractionKind = c.interaction;
    state().PromptKind = c.prompt;
    state().TextWaitTicks = c.textWait;
    state().ClickWait = c.clickWait;
    state().AutoLevel = c.autoLevel;
    state().AutoDelay = c.autoDelay;
    Timer1Timer(state());
    // TimerTicks grows on every tick, including those in which a guard freezes everything else.
    EXPECT_EQ(state().TimerTicks, 1) << c.name;
    EXPECT_EQ(state().TextWaitTicks, c.textWaitAfter) << c.name;
    EXPECT_EQ(state().ClickWait, c.clickWaitAfter) << c.name;
    EXPECT_EQ(state().AutoDelay, c.autoDelayAfter) << c.name;
  }
}

TEST_F(MainLoopTest, VoiceEndWaitEndsAtTheNextTickWhenNoVoicePlays) {
  state().WaitVoiceEnd = true;
  Timer1Timer(state());
  EXPECT_FALSE(state().WaitVoiceEnd);
}

TEST_F(MainLoopTest, AutoAdvanceClearsThePageOnlyWhenTheWindowShows) {
  state().AutoLevel = 3;
  state().ClickWait = 1;
  state().Text.PageEmpty = false;
  state().Text.TextCursor = {2, 10};
  Timer1Timer(state());
  EXPECT_EQ(state().ClickWait, 0);
  EXPECT_FALSE(state().Text.PageEmpty);  // window hidden: the page stays

  state().ClickWait = 1;
  state().Text.WindowVisible = true;
  Timer1Timer(state());
  EXPECT_EQ(state().ClickWait, 0);
  EXPECT_TRUE(state().Text.PageEmpty);
  EXPECT_EQ(state().Text.TextCursor.Line, 0);
}

// The countdown starts at 10 and drops once per tick. The tick that would take it below 0 runs the
// check and sets it back to 10, so the check runs once every 11 ticks.
TEST_F(MainLoopTest, CdCheckComesEveryEleventhTick) {
  for (int i = 0; i < 10; ++i) Timer1Timer(state());
  EXPECT_EQ(state().CdCheckCountdown, 0);
  Timer1Timer(state());  // reaches -1: the check runs and the counter starts again
  EXPECT_EQ(state().CdCheckCountdown, 10);
  for (int i = 0; i < 11; ++i) Timer1Timer(state());
  EXPECT_EQ(state().CdCheckCountdown, 10);
}

}  // namespace
}  // namespace hotaru
