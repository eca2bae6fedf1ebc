// The main loop: the idle pass, the 55 ms timer and the repaint. The game has no loop of its
// own; the message loop calls AppIdle whenever no event waits, and the platform's timer calls
// Timer1Timer. Neither ever runs inside the other.
#pragma once

#include <cstdint>

namespace hotaru {

struct GameState;

constexpr uint32_t kTimerIntervalMs = 55;
constexpr uint32_t kPassMs = 30;

// One idle pass: at most one executor step (or one step of the active screen), then a sleep so
// that the pass lasts kPassMs, or 5 x AutoLevel + 15 ms in auto mode.
void AppIdle(GameState& state);
// One tick of the 55 ms timer: music refill, timed pauses, voice-end wait, wait cursor, auto.
void Timer1Timer(GameState& state);
// Repaint of the game area: the window shows ScreenSurface again.
void PBPaint(GameState& state);
// Changes GameMode (every change is traced).
void SetGameMode(GameState& state, int32_t mode);

// The sleep that ends a pass begun at t0, given the clock now: how long to sleep, 0 when the
// budget is spent. The comparison is signed 32-bit, like the original's tick arithmetic.
uint32_t PassSleep(uint32_t t0, uint32_t now, int32_t autoLevel);

}  // namespace hotaru
