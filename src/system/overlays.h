// The overlays of the system interface: the tool bar's pop-up menu, the yes/no prompt, the
// backlog viewer, and the place of the save and load screen.
#pragma once

namespace hotaru {

struct ScreenTable;

void RegisterSystemOverlays(ScreenTable& table);

}  // namespace hotaru
