// The script executor: one small step of the story per idle pass. A step fetches and handles
// lines until something must be shown or waited for: a text line is typed one character per
// step, a wait line stops for the player, a command may end the step.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;

void ExecutorStep(GameState& state);

// The voice of a text tag or the "voice" command: plays the name with the variant letter when
// such a sound exists, else the plain name; either becomes LastVoice.
void PlayVoiceWithVariant(GameState& state, std::string_view name, const char* variant);

}  // namespace hotaru
