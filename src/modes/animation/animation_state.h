// What the game keeps of animations: the one playing or last played, for the state dump.
#pragma once

#include <cstdint>
#include <string>

namespace hotaru {

struct AnimationState {
  std::string Name;     // as the script gave it
  int32_t Frame = 0;    // the frame index f of the clock
  int32_t Dropped = 0;  // frames dropped so far by this animation
  bool Playing = false;
};

}  // namespace hotaru
