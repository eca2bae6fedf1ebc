/*
 * Registers each special screen's modes, overlays and commands into the engine tables by calling
 * that screen's own register function.
 */
#include "modes/modes.h"

#include "modes/animation/animation.h"
#include "modes/end_roll/end_roll.h"
#include "modes/ending_scroll/ending_scroll.h"
#include "modes/objects/objects.h"
#include "modes/staff_roll/staff_roll.h"

namespace hotaru {

// One line a screen.
void RegisterModes(EngineTables& tables) {
  RegisterEndRoll(tables);
  RegisterStaffRoll(tables);
  RegisterEndingScroll(tables);
  RegisterAnimation(tables);
  RegisterObjects(tables);
}

}  // namespace hotaru
