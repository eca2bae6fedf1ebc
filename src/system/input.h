// The player's mouse, wheel, key, controller and tool-bar events, routed to the open overlays (top
// first) and then to the row of the current game mode (screens.h). Every event arrives between
// main-loop passes or from inside an effect's own loop; while an effect runs a click only asks it
// to finish (SkipRequest).
#pragma once

#include "platform/platform.h"
#include "system/input_actions.h"

namespace hotaru {

struct GameState;

void HandleInput(GameState& state, const InputEvent& event);

// The handlers, by the events of the game picture.
void PBMouseMove(GameState& state, int x, int y);
void PBMouseDown(GameState& state, MouseButton button, int x, int y);
void PBMouseUp(GameState& state, MouseButton button, int x, int y);
void PBDblClick(GameState& state, int x, int y);
void FormMouseWheel(GameState& state, int delta);
// A key or controller button, through the action table.
void PerformAction(GameState& state, PlayerAction action, bool down);

}  // namespace hotaru
