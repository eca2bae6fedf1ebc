#include "modes/modes.h"

#include "modes/end_roll/end_roll.h"

namespace hotaru {

// One line a screen.
void RegisterModes(EngineTables& tables) {
  RegisterEndRoll(tables);
}

}  // namespace hotaru
