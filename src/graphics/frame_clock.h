// The frame clock that paces every animation, on the platform clock. An animation advances by
// the number of periods that passed, so a slow machine drops frames instead of slowing down.
#pragma once

#include <cstdint>

namespace hotaru {

struct GameState;

// Starts the clock now (FrameClockStart).
void StartFrameClock(GameState& state);
// Processes pending messages, then sleeps to the next multiple of `periodMs` after the clock's
// start and returns how many periods passed since the last return (at least 1).
int WaitFrame(GameState& state, uint32_t periodMs);
// Sleeps until the platform clock reaches `tick` (when it is still ahead), then processes
// pending messages.
void WaitUntil(uint32_t tick);

}  // namespace hotaru
