// The script commands the shell answers: exitgame (the close of the main window, through its
// question) and gameclr (a count kept in the settings of the maker's other title); and the close
// question gra asks after a transition.
#pragma once

namespace hotaru {

struct CommandHandlers;

void RegisterShellCommands(CommandHandlers& handlers);

}  // namespace hotaru
