// The game state as JSON, for automation and tests (the headless "state" command).
#pragma once

#include <nlohmann/json.hpp>

namespace hotaru {

struct GameState;

nlohmann::json DumpState(const GameState& state);

// True when the game rests waiting for the player: no effect runs, and a click wait without a
// timed pause, a choice, a prompt, the backlog, a dialog, the save screen or an input-driven
// screen is open, or the script has run to its end.
bool WaitsForPlayer(const GameState& state);

}  // namespace hotaru
