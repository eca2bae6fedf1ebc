// Where every layer's rows are registered, lowest layer first. A new special screen adds its line
// to RegisterModes (modes/modes.cpp), not here.
#include "modes/modes.h"
#include "shell/game_state.h"
#include "shell/shell_commands.h"
#include "shell/story_mode.h"
#include "system/overlays.h"
#include "system/save_screen.h"
#include "text/message_window.h"

namespace hotaru {

EngineTables RegisteredTables() {
  EngineTables tables;
  RegisterMessageWindow(tables.ScreenOverlays);
  RegisterSystemOverlays(tables.Screens);
  RegisterSaveScreen(tables);
  RegisterStoryModes(tables.Screens);
  RegisterModes(tables);
  RegisterShellCommands(tables.Commands);
  return tables;
}

}  // namespace hotaru
