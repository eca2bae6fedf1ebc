// Saving and loading games in the 40 slots: SaveGame writes the story state into
// "save/saveNN.dat", LoadGame reads it back, reloads the script by name, rebuilds the screen from
// the stored picture names and resumes; QuickSave keeps the 20 newest quick saves in 21-40.
//
// System values used: S005 CurrentMusicTrack, S006 VoiceVariant, S023 FigureState, S025 (the read
// mark a load checks), S052 (cleared by a load), V900 (the day caption of the header).
#pragma once

namespace hotaru {

struct GameState;

// Writes the slot (1-40). False when the file could not be written (then nothing else happened).
// showBanner false leaves out the banner (the benchmarks measure the work alone).
bool SaveGame(GameState& state, int slot, bool showBanner = true);

// Loads the slot and resumes the story there. A slot that is missing, unreadable, or whose
// script no archive holds is refused before anything changes (traced as "refused"); a damaged
// one is loaded with every indexing value clamped (each named in the trace).
bool LoadGame(GameState& state, int slot, bool showBanner = true);

// The quick-save button: shifts the quick saves one slot up (dropping slot 40 when all twenty are
// there) and saves into 21.
void QuickSave(GameState& state);

}  // namespace hotaru
