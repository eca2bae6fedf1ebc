// Start-up and shutdown of the game: creation of the main window's state, the one-time
// initialisation, the first pass that starts the story, the close query and the tear-down.
#pragma once

#include <optional>
#include <string>

namespace hotaru {

struct GameState;

struct StartupOptions {
  std::string gameDir = ".";     // the folder of the mg_*.mbl archives
  std::string saveDir;           // save files; empty: the game folder
  std::string currentDir = ".";  // what an absent "GameDir" setting stands for
  std::optional<int> cpuLevel;   // forces the processor test's result
};

// Creation of the main window: installation settings, then InitialiseGame. A fatal finding
// sets QuitRequested; initialisation still completes so that tear-down finds everything.
// state.Services.Store must be set.
void FormCreate(GameState& state, const StartupOptions& options);
void InitialiseGame(GameState& state, const StartupOptions& options);
// Run by the first idle pass in script mode.
void StartGame(GameState& state);
// The close query: true when the window may close (asks "ゲームを終了しますか？").
bool FormCloseQuery(GameState& state);
// The close question itself, for both close paths (the window's close and the gra command after
// a transition that a close request cut short): the script paused and the window's picture kept
// while it is asked, both put back as they were. True: quit.
bool AskToQuit(GameState& state);
// Closes the main window through the close query; the message loop then ends.
void CloseMainWindow(GameState& state);
// Tear-down after the window closed.
void FormDestroy(GameState& state);

}  // namespace hotaru
