/*
 * Registers the shell's script commands, exitgame and gameclr, and hands the lifecycle's close
 * question to the command table as AskToQuit.
 */
#include "shell/shell_commands.h"

#include "script/command_hooks.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "shell/lifecycle.h"
#include "shell/settings_store.h"
#include "system/global_data.h"

namespace hotaru {
namespace {

CommandResult ExitGame(GameState& state, std::string_view) {
  CloseMainWindow(state);
  return CommandResult::EndStep;
}

// The clear count lives under the other title's key; S100 mirrors it.
CommandResult GameClear(GameState& state, std::string_view) {
  SettingsStore& store = *state.Services.Store;
  // A missing value reads as 0, so the first clear writes 1; because the store rereads its file, a
  // count another process wrote meanwhile is counted up too.
  int32_t count = store.ReadInteger("Software\\Umbrane", "tovi", "Clear", 0) + 1;
  store.WriteInteger("Software\\Umbrane", "tovi", "Clear", count);
  state.Vars.S(ClearCount) = count;
  SetFlag(state, FlagSpace::E, 999);
  // Runs after E999 is set, so the flag reaches save0.dat at once, along with the GV values.
  SyncGlobalData(state);
  return CommandResult::NextLine;
}

}  // namespace

void RegisterShellCommands(CommandHandlers& handlers) {
  RegisterCommand(handlers, "exitgame", ExitGame);
  RegisterCommand(handlers, "gameclr", GameClear);
  handlers.AskToQuit = AskToQuit;
}

}  // namespace hotaru
