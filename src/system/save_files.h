// Where the player's files live and the slot files themselves: "save/saveNN.dat" (slots 1-40)
// under the save folder, beside "save0.dat" and "kaiso.dat". Slot operations report themselves in
// the trace ("save" events).
#pragma once

#include <optional>
#include <string>

#include "common/bytes.h"

namespace hotaru {

struct GameState;

constexpr int kSaveSlots = 40;
constexpr int kQuickSlotFirst = 21;  // 21..40: the quick saves, newest in 21

// The save folder: `option` (--save-dir) when given; else the game folder when it can be written
// (as the original kept everything beside the program); else `dataHome`/hotaru/<the game folder's
// name>, where dataHome is $XDG_DATA_HOME, or ~/.local/share without it.
std::string ChooseSaveDir(const std::string& gameDir, const std::string& option,
                          bool gameDirWritable, const std::string& xdgDataHome,
                          const std::string& home);
// The same from the environment, creating the folder it chose when it is missing.
std::string ResolveSaveDir(const std::string& gameDir, const std::string& option);

// Paths in the save folder.
std::string SaveFolderPath(const GameState& state, const char* name);
std::string SlotPath(const GameState& state, int slot);
bool SlotExists(const GameState& state, int slot);
// Creates "save" when missing.
void MakeSlotFolder(const GameState& state);
// The slot's bytes (at most one file's worth), or nullopt when it cannot be read.
std::optional<Bytes> ReadSlot(const GameState& state, int slot);

// Slot file operations of the save screen and the quick save. Failures are ignored, as the
// original ignored them; each operation that happened is traced.
void DeleteSlot(GameState& state, int slot, bool traced = true);
// Renames `from` over `to` (quick-save history, drag within a half).
void MoveSlot(GameState& state, int from, int to, bool traced = true);
// Exchanges two slot files through "save/$$TEMP$$$.DAT".
void SwapSlots(GameState& state, int a, int b);
// Copies `from` to `to` (written as a new file, safely).
void CopySlot(GameState& state, int from, int to);

// The trace event of a slot operation: {"action", "slot"} and "to" when given.
void TraceSlot(GameState& state, const char* action, int slot, int to = 0);

}  // namespace hotaru
