// The one table from keys and controller buttons to what the player means. The handlers act on
// these actions only, so a new device needs a row here and no handler change. Mouse buttons are
// not in it: they carry a position and go to the press handler as they are.
#pragma once

#include "platform/platform.h"

namespace hotaru {

enum class PlayerAction {
  None,
  KeyConfirm,  // Enter: a left click at the pointer while the backlog is closed
  KeyCancel,   // Esc: a right click at the pointer while the backlog is closed
  LeftClick,   // a left click at the pointer, wherever
  RightClick,  // a right click at the pointer, wherever (closes the backlog)
  ToggleHide,  // hide the message window / show it again
  Backlog,     // open / close the backlog
  SkipWhileHeld,
  ToggleAuto,
  ChoiceUp,  // the pointer to the previous / next line of a window choice
  ChoiceDown,
};

PlayerAction ActionForKey(Key key);
PlayerAction ActionForControllerButton(ControllerButton button);

}  // namespace hotaru
