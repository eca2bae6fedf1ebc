/*
 * Walks the overlay rows kept in state.Tables.ScreenOverlays in registration order for each of
 * three events, skipping any row whose hook for that event is null.
 */
#include "graphics/screen_overlays.h"

#include "shell/game_state.h"

namespace hotaru {

// Duplicates are not checked, so a row added twice is called twice.
void AddScreenOverlay(ScreenOverlayList& list, const ScreenOverlay& overlay) {
  list.push_back(overlay);
}

void DrawScreenOverlays(GameState& state) {
  for (const ScreenOverlay& o : state.Tables.ScreenOverlays)
    if (o.Draw) o.Draw(state);
}

void NotifyTransitionEnded(GameState& state) {
  for (const ScreenOverlay& o : state.Tables.ScreenOverlays)
    if (o.TransitionEnded) o.TransitionEnded(state);
}

void NotifyBackgroundShown(GameState& state, std::string_view name) {
  for (const ScreenOverlay& o : state.Tables.ScreenOverlays)
    if (o.BackgroundShown) o.BackgroundShown(state, name);
}

}  // namespace hotaru
