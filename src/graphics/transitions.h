// The numbered transitions (0-24) from PrevScreenSurface to ScreenSurface, drawn on the window,
// and the 16-step dither that replaces them on machines without the vector unit.
#pragma once

namespace hotaru {

struct GameState;

// Shows the change from PrevScreenSurface to ScreenSurface with transition t. Numbers outside
// 0-24 draw nothing. With the fast-pictures setting (GMode) or skipping on, every number is a
// cut (0). Sets EffectBusy and TransitionRunning for its duration and clears SkipRequest at the
// start; a click (SkipRequest) during any transition but 6 shows the new screen at once.
// ScreenSurface is never changed; WorkSurface and, for 15, 16 and the dither, PrevScreenSurface
// are.
void RunTransition(GameState& state, int t);

// The number of transitions (0 to kTransitionCount - 1).
constexpr int kTransitionCount = 25;

}  // namespace hotaru
