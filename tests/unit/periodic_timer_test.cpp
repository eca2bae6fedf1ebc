#include "platform/periodic_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/headless_platform.h"

namespace hotaru {
namespace {

// Fires the timer at each of the times and records when it ticked.
std::vector<uint32_t> TicksAt(PeriodicTimer& timer, const std::vector<uint32_t>& times) {
  std::vector<uint32_t> fired;
  for (uint32_t now : times) timer.FireIfDue(now, [&] { fired.push_back(now); });
  return fired;
}

TEST(PeriodicTimer, FiresOnItsScheduleAndOnceWhenItFellBehind) {
  struct Case {
    const char* what;
    uint32_t start;
    std::vector<uint32_t> polls;
    std::vector<uint32_t> fired;
    uint32_t nextWake;  // WakeTime(last poll, 1000) afterwards
  };
  const Case cases[] = {
      {"on time", 0, {54, 55, 56, 109, 110}, {55, 110}, 165},
      // 300 ms late: one tick, and the next one stays on the 55 ms grid (330), not 300 + 55.
      {"fell behind", 0, {300}, {300}, 330},
      {"exactly several intervals late", 0, {220}, {220}, 275},
      {"a wait of days", 0, {2147483647u}, {2147483647u}, 2147483647u + 43},
      {"across the wrap of the clock", 0xFFFFFFF0u, {0xFFFFFFFFu, 0x27u}, {0x27u}, 0x5Eu},
  };
  for (const Case& c : cases) {
    PeriodicTimer timer;
    timer.Start(c.start, 55);
    EXPECT_EQ(TicksAt(timer, c.polls), c.fired) << c.what;
    EXPECT_EQ(timer.WakeTime(c.polls.back(), 1000), c.nextWake) << c.what;
  }
}

TEST(PeriodicTimer, WakeTimeIsTheEarlierOfTheLimitAndTheNextTick) {
  PeriodicTimer timer;
  EXPECT_EQ(timer.WakeTime(100, 30), 130u);  // stopped: the limit
  timer.Start(100, 55);
  EXPECT_EQ(timer.WakeTime(100, 30), 130u);
  EXPECT_EQ(timer.WakeTime(100, 80), 155u);
  EXPECT_EQ(timer.WakeTime(160, 80), 160u);  // already due: no wait
  EXPECT_EQ(timer.WakeTime(0xFFFFFFF0u, 0x20), 0x10u);  // a limit past the wrap
  timer.Start(100, 0);
  EXPECT_FALSE(timer.Running());
  EXPECT_FALSE(timer.Due(1000000));
}

TEST(PeriodicTimer, DoesNotFireInsideItsOwnHandler) {
  PeriodicTimer timer;
  timer.Start(0, 55);
  int outer = 0, inner = 0;
  timer.FireIfDue(200, [&] {
    ++outer;
    // The handler pumps events later in time: the tick in progress blocks a nested one, and a
    // wait inside it is not cut short by the timer.
    EXPECT_FALSE(timer.Due(400));
    EXPECT_EQ(timer.WakeTime(400, 30), 430u);
    timer.FireIfDue(400, [&] { ++inner; });
  });
  EXPECT_EQ(outer, 1);
  EXPECT_EQ(inner, 0);
  EXPECT_TRUE(timer.Due(400));
}

// The headless backend on the helper: its waits end at the tick, and a long sleep gives one tick.
TEST(PeriodicTimer, HeadlessWaitsWakeForTheTick) {
  struct Counter : EventHandler {
    void OnInput(const InputEvent&) override {}
    void OnTimer() override { ++ticks; }
    void OnPaint() override {}
    void OnCloseRequest() override {}
    int ticks = 0;
  } counter;
  HeadlessPlatform platform;
  platform.SetEventHandler(&counter);
  platform.SetTimer(55);
  platform.WaitMessages(1000);
  EXPECT_EQ(platform.Ticks(), 55u);
  EXPECT_EQ(counter.ticks, 1);
  platform.WaitMessages(20);
  EXPECT_EQ(platform.Ticks(), 75u);
  EXPECT_EQ(counter.ticks, 1);
  platform.Sleep(10000);
  platform.ProcessMessages();
  EXPECT_EQ(counter.ticks, 2);
  platform.WaitMessages(1000);
  EXPECT_EQ(platform.Ticks(), 10120u);  // back on the grid: 184 x 55
  EXPECT_EQ(counter.ticks, 3);
}

}  // namespace
}  // namespace hotaru
