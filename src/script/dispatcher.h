// The command dispatcher: a script line beginning with "*" or "@" names a command by keyword
// (command_table.h); the dispatcher reads the arguments at their fixed offsets and runs it.
#pragma once

#include "script/command_hooks.h"

namespace hotaru {

struct GameState;

// Runs the command with keyword index k on the line in LineBuffer.
CommandResult DispatchCommand(GameState& state, int k);

}  // namespace hotaru
