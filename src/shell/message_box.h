// Modal message boxes and confirmations, as the player sees them; every one is traced.
#pragma once

#include <string>

#include "platform/platform.h"

namespace hotaru {

struct GameState;

// Caption and text are UTF-8. Returns the button chosen.
MessageBoxAnswer ShowMessageBox(GameState& state, const std::string& caption,
                                const std::string& text, MessageBoxButtons buttons,
                                MessageBoxIcon icon);

}  // namespace hotaru
