// The save and load screen: 40 slot cells over the picture "sl_bg1" with the parts of "sv_parts",
// blended half over the game's picture. A press selects a slot (a second press on it within
// 300 ms saves or loads it), the three buttons save or load, delete and go back, a slot dragged
// onto another one moves, swaps or copies the files. It is an overlay of the screen table: while
// it is open (SaveLoadScreen) nothing below it sees input and the story waits.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace hotaru {

struct GameState;
struct EngineTables;

// --- The rules, kept pure for the tests ----------------------------------------------------

// What lies at a point: a slot 1..40, a button (41 save or load, 42 delete, 43 back), or 0.
int32_t SaveScreenTargetAt(int x, int y);
// The top-left corner of a slot's cell.
struct CellPosition {
  int X = 0, Y = 0;
};
CellPosition SlotCell(int slot);
// A second press on the selected slot acts when it comes within 300 ms of the first.
bool PressActs(uint32_t previousMs, uint32_t nowMs);
// What a slot dragged onto another one does: within a half (1..20 or 21..40) it moves there, or
// swaps with a file that is there; across the halves it is copied, but never over a file.
enum class SlotDrop { None, Move, Swap, Copy };
SlotDrop DropAction(int from, int to, bool targetExists);

// --- The screen -------------------------------------------------------------------------------

// The tool bar's "セーブ"/"ロード" and the commands save/load. Nothing when it is already open.
void OpenSaveScreen(GameState& state, bool saveMode);
// Frees the screen's pictures unless the OnMemoryMode setting keeps them; SaveLoadScreen 0.
void CloseSaveScreen(GameState& state);
void SaveScreenHover(GameState& state, int x, int y);
void SaveScreenPress(GameState& state, MouseButton button, int x, int y);
void SaveScreenRelease(GameState& state, int x, int y);
// "はい" to the overwrite question: the screen closes and the slot it asked about is saved.
void SaveScreenConfirmed(GameState& state);

// The overlay row, the Paint of a repaint, and the commands save and load.
void RegisterSaveScreen(EngineTables& tables);

}  // namespace hotaru
