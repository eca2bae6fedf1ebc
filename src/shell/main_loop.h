// The main loop: the idle pass, the 55 ms timer and the repaint. The game has no loop of its
// own; the message loop calls AppIdle whenever no event waits, and the platform's timer calls
// Timer1Timer. Neither ever runs inside the other.
#pragma once

#include <cstdint>

namespace hotaru {

struct GameState;

constexpr uint32_t kTimerIntervalMs = 55;
constexpr uint32_t kPassMs = 30;

// One idle pass: unless an open overlay holds it, the idle step of the current game mode's row
// (in script mode at most one executor step), then a sleep so that the pass lasts kPassMs, or
// 5 x AutoLevel + 15 ms when the step asks for auto pacing.
void AppIdle(GameState& state);
// One tick of the 55 ms timer: music refill, then (unless an effect runs or an open overlay holds
// the timer) the timer step of the current mode's row: in script mode timed pauses, the voice-end
// wait, the wait cursor, auto mode.
void Timer1Timer(GameState& state);
// Repaint of the game area: the window shows ScreenSurface again, with what the mode and the
// open overlays paint over it.
void PBPaint(GameState& state);

// The sleep that ends a pass begun at t0, given the clock now: how long to sleep, 0 when the
// budget is spent. The comparison is signed 32-bit, like the original's tick arithmetic.
uint32_t PassSleep(uint32_t t0, uint32_t now, int32_t autoLevel);

}  // namespace hotaru
