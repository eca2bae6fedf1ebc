/*
 * Runs the idle pass, the timer tick and the repaint against GameState. Each one dispatches to the
 * current mode's row of the registered screen table and yields to open overlays that hold it.
 */
#include "shell/main_loop.h"

#include <cstring>

#include "audio/sound.h"
#include "platform/platform.h"
#include "shell/game_state.h"
#include "system/screens.h"
#include "system/toolbar.h"

namespace hotaru {

uint32_t PassSleep(uint32_t t0, uint32_t now, int32_t autoLevel) {
  // Auto pacing at level 5 gives a 40 ms budget; level 0, or normal pacing, gives kPassMs. With t0
  // 1000, now 1012 and level 5, 28 ms are left. The unsigned difference read as signed keeps this
  // right across a tick wrap, and it yields 0 once the deadline has passed.
  int32_t budget = autoLevel != 0 ? 5 * autoLevel + 15 : int32_t(kPassMs);
  int32_t left = int32_t(t0 + uint32_t(budget) - now);
  return left > 0 ? uint32_t(left) : 0;
}

void AppIdle(GameState& state) {
  Platform& platform = ThePlatform();
  ++state.PassCounter;
  const uint32_t t0 = platform.Ticks();
  if (state.ClickDebounce != 0) --state.ClickDebounce;
  RefreshToolbar(state);

  Pacing pacing = Pacing::Normal;
  if (!IdleHeld(state)) {
    if (const auto idle = CurrentMode(state).Idle) pacing = idle(state);
  }
  const uint32_t ms =
      PassSleep(t0, platform.Ticks(), pacing == Pacing::Auto ? state.AutoLevel : 0);
  if (ms) platform.Sleep(ms);
}

void Timer1Timer(GameState& state) {
  ++state.TimerTicks;
  PumpMusic(state);

  // Every 11th tick the original checked its CD player; there is no CD music here.
  if (--state.CdCheckCountdown < 0) state.CdCheckCountdown = 10;

  if (state.EffectBusy || TimerHeld(state)) return;
  if (const auto timer = CurrentMode(state).Timer) timer(state);
}

void PBPaint(GameState& state) {
  Platform& platform = ThePlatform();
  Bitmap& window = platform.WindowSurface();
  const Bitmap& screen = state.Layers.ScreenSurface;
  if (window.Pixels.size() == screen.Pixels.size())
    std::memcpy(window.Pixels.data(), screen.Pixels.data(), screen.Pixels.size());
  // What the screens draw over the picture: the mode, then the open overlays bottom first.
  if (const auto paint = CurrentMode(state).Paint) paint(state);
  const auto& overlays = state.Tables.Screens.Overlays;
  // Reverse iteration paints the table's last row first, so rows earlier in the table end up on
  // top.
  for (auto row = overlays.rbegin(); row != overlays.rend(); ++row)
    if (row->Paint && row->IsOpen(state)) row->Paint(state);
  platform.Present();
}

}  // namespace hotaru
