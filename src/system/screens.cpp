/*
 * Keeps the screen table, whose mode rows are indexed by GameMode and whose overlay rows stay
 * sorted by rank, top first, and answers the main loop's questions about it. Overlays are always
 * scanned in that order, so the first open row found is the top one.
 */
#include "system/screens.h"

#include <algorithm>

#include "common/trace.h"
#include "shell/game_state.h"

namespace hotaru {

// Modes outside 0..kModeCount-1 are dropped without a trace; registering the same mode twice keeps
// the later row.
void RegisterMode(ScreenTable& table, int32_t mode, const ModeRow& row) {
  if (mode >= 0 && mode < kModeCount) table.Modes[size_t(mode)] = row;
}

void AddOverlay(ScreenTable& table, const OverlayRow& row) {
  // upper_bound places a new row after every row of equal rank, so among equal ranks the row added
  // first stays nearer the top.
  auto at = std::upper_bound(table.Overlays.begin(), table.Overlays.end(), row.Rank,
                             [](int rank, const OverlayRow& r) { return rank < r.Rank; });
  table.Overlays.insert(at, row);
}

const ModeRow& CurrentMode(const GameState& state) {
  // GameMode values without a row, such as 2 or a negative value, get this empty row, whose null
  // handlers do nothing.
  static constexpr ModeRow kNoRow{};
  const int32_t mode = state.GameMode;
  return mode >= 0 && mode < kModeCount ? state.Tables.Screens.Modes[size_t(mode)] : kNoRow;
}

const OverlayRow* TopOverlay(const GameState& state) {
  for (const OverlayRow& row : state.Tables.Screens.Overlays)
    if (row.IsOpen && row.IsOpen(state)) return &row;
  return nullptr;
}

bool IdleHeld(const GameState& state) {
  for (const OverlayRow& row : state.Tables.Screens.Overlays)
    if (row.HoldsIdle && row.IsOpen(state) && row.HoldsIdle(state)) return true;
  return false;
}

bool TimerHeld(const GameState& state) {
  for (const OverlayRow& row : state.Tables.Screens.Overlays)
    if (row.HoldsTimer && row.IsOpen(state) && row.HoldsTimer(state)) return true;
  return false;
}

void SetGameMode(GameState& state, int32_t mode) {
  if (state.GameMode == mode) return;
  // Leave runs while GameMode still holds the old value and Enter after the new one is set, so
  // each handler sees its own mode; setting the current mode again runs neither.
  if (const auto leave = CurrentMode(state).Leave) leave(state);
  state.GameMode = mode;
  TraceEvent(state.Services.Trace, "mode", {{"mode", mode}});
  if (const auto enter = CurrentMode(state).Enter) enter(state);
}

void IgnorePointer(GameState&, int, int) {}
void IgnoreButton(GameState&, MouseButton, int, int) {}
void IgnoreWheel(GameState&, int) {}

bool IsClickAction(PlayerAction action) {
  switch (action) {
    case PlayerAction::KeyConfirm:
    case PlayerAction::KeyCancel:
    case PlayerAction::LeftClick:
    case PlayerAction::RightClick:
      return true;
    default:
      return false;
  }
}

bool TakeKeys(GameState&, PlayerAction action) {
  // Click actions pass through so they can come back as a click at the pointer; every other action
  // is taken.
  return !IsClickAction(action);
}

}  // namespace hotaru
