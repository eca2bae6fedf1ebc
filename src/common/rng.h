// The runtime's one pseudo-random generator. Never seeded: it starts from state 1 and is drawn
// from by the main loop (once a pass), by "R" in expressions and by transitions 14 and 20, so the
// numbers a script sees depend on time spent idle, exactly as in the original game.
#pragma once

#include <cstdint>

namespace hotaru {

struct Rng {
  uint32_t State = 1;

  // Advances the state and returns bits 16 to 30 of the new state: 0 to 32767.
  int32_t Next() {
    State = State * 22695477u + 1u;
    return int32_t((State >> 16) & 0x7FFF);
  }
};

}  // namespace hotaru
