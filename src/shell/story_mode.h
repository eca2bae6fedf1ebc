// The rows of the story's own game modes: script mode (0), where each idle pass runs the script
// one step, and the view with the message window hidden (1), which only waits for input.
#pragma once

namespace hotaru {

struct ScreenTable;

void RegisterStoryModes(ScreenTable& table);

}  // namespace hotaru
