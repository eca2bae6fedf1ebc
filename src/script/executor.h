// The script executor: one small step of the story per idle pass. A step fetches and handles
// lines until something must be shown or waited for: a text line is typed one character per
// step, a wait line stops for the player, a command may end the step.
#pragma once

#include <cstdint>
#include <string_view>

namespace hotaru {

struct GameState;

void ExecutorStep(GameState& state);

// "*voice NAME" / "*voice2 NAME" and the tags "[voice NAME]" / "[voice2 NAME]", read at fixed
// offsets from the start of the line: a "2" at offset 6 makes it the second voice; the name
// starts at offset 7 (8 for the second voice) and runs to the end of the line.
struct VoiceCall {
  bool Second = false;
  std::string_view Name;
};
VoiceCall ParseVoiceCall(std::string_view line);
// The variant letter: the first voice's variants 0-3 are A-D, the second voice's 0 and 1 are A
// and D; anything else has none ("").
const char* VoiceVariantLetter(bool second, int64_t variant);

// The voice of a text tag or the "voice" command: plays the name with the variant letter when
// such a sound exists, else the plain name; either becomes LastVoice.
void PlayVoiceWithVariant(GameState& state, std::string_view name, const char* variant);

}  // namespace hotaru
