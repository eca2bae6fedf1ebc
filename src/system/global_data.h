// What belongs to the player rather than to one play-through: the read marks, the global flags
// (E, the picture-seen flags and the area after them), the ten global values G0-G9 and the
// recollection table. They live in "save0.dat", "kaiso.dat" and the settings "GV00".."GV09", and
// only grow: SyncGlobalData merges the file into memory (a union) and writes everything back, so
// nothing gathered is lost when the program ends abnormally.
#pragma once

namespace hotaru {

struct GameState;

// Start-up: reads "kaiso.dat" into RecollectionTable, creating it with 500 zero entries when it
// is missing. A short file is read as far as it goes.
void LoadRecollectionTable(GameState& state);

// Merges "save0.dat" into memory (creating it, and clearing the read marks, when it is missing)
// and writes save0.dat, the GV values and kaiso.dat. Traced as a "global" event with the sizes
// written. A file that already holds these bytes is not written again.
void SyncGlobalData(GameState& state);

}  // namespace hotaru
