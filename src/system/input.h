// Routing of the player's mouse, wheel, key and tool-bar events.
#pragma once

#include "platform/platform.h"

namespace hotaru {

struct GameState;

void HandleInput(GameState& state, const InputEvent& event);

}  // namespace hotaru
