// The script executor: one small step of the story per idle pass.
#pragma once

namespace hotaru {

struct GameState;

// Fetches and handles lines until something must be shown or waited for.
void ExecutorStep(GameState& state);

}  // namespace hotaru
