// Access to the value and flag store by space and number, with the range rules every caller
// relies on: a flag outside its space is never set and tests false; a value index outside the
// store is never read or written.
#pragma once

#include <cstdint>

#include "script/variable_store.h"

namespace hotaru {

struct GameState;

// Number of valid flags of a space (E and F 1024, T 10000, picture-seen 2000).
int FlagCount(FlagSpace space);

// Outside 0..FlagCount-1 these do nothing and TestFlag answers false.
void SetFlag(GameState& state, FlagSpace space, int number);
void ClearFlag(GameState& state, FlagSpace space, int number);
bool TestFlag(const GameState& state, FlagSpace space, int number);

// Clears every flag of a space, with the unused bits of its last bytes (picture-seen: its 256
// bytes).
void ClearFlagSpace(GameState& state, FlagSpace space);
// The story's own state, cleared by gameinit, rec and start-up: every F flag and every V value.
void ClearStoryFlagsAndValues(GameState& state);

// The flat value index (V 0-999, P 1000-1999, S 2000-2999, G 3000-3009). Outside 0..3009 Value
// gives 0 and SetValue does nothing; both return/report whether the index was valid.
bool ValidValueIndex(int index);
int32_t Value(const GameState& state, int index);
bool SetValue(GameState& state, int index, int32_t value);

// The tool bar shows whether save and load are allowed (S000); every assignment to S000 calls
// this so the buttons follow at once.
void OnSaveEnableChanged(GameState& state);

// S026 is AutoLevel: a script (or a loaded save) that sets it switches auto mode on at that level
// (1..10) or off (0), with the indicator, the auto button and the tool bar's caption. The value is
// kept within 0..10.
void OnAutoLevelValueChanged(GameState& state);

}  // namespace hotaru
