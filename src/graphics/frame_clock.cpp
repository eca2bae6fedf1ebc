/*
 * Paces frames against a start tick kept in GameState, which WaitFrame moves on by whole periods
 * so that sleep overshoot does not add up.
 */
#include "graphics/frame_clock.h"

#include "platform/platform.h"
#include "shell/game_state.h"

namespace hotaru {

void StartFrameClock(GameState& state) { state.Layers.FrameClockStart = ThePlatform().Ticks(); }

int WaitFrame(GameState& state, uint32_t periodMs) {
  Platform& platform = ThePlatform();
  platform.ProcessMessages();
  // A zero period would divide by zero below.
  if (periodMs == 0) periodMs = 1;
  const uint32_t elapsed = platform.Ticks() - state.Layers.FrameClockStart;
  // With a period of 16 and 40 ms elapsed, this gives 3 periods, an 8 ms sleep and a start moved
  // 48 ms on. Unsigned subtraction keeps this right across tick wraparound.
  const uint32_t periods = elapsed < periodMs ? 1 : elapsed / periodMs + 1;
  platform.Sleep(periodMs * periods - elapsed);
  state.Layers.FrameClockStart += periodMs * periods;
  return int(periods);
}

void WaitUntil(uint32_t tick) {
  Platform& platform = ThePlatform();
  // The signed difference makes a tick already passed come out zero or negative, so there is no
  // sleep.
  const int32_t ahead = int32_t(tick - platform.Ticks());
  if (ahead > 0) platform.Sleep(uint32_t(ahead));
  platform.ProcessMessages();
}

}  // namespace hotaru
