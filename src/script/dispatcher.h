// The command dispatcher: a script line beginning with "*" or "@" names a command by keyword
// (command_table.h); the dispatcher reads the arguments at their fixed offsets and runs it.
#pragma once

namespace hotaru {

struct GameState;

// Runs the command with keyword index k on the line in LineBuffer. Returns 0 to go on with
// the next line in the same step, 1 to end the step, 2 to handle LineBuffer again (the "if"
// command has replaced it with the command it guards).
int DispatchCommand(GameState& state, int k);

}  // namespace hotaru
