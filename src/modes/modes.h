// The special screens: each one registers its rows (its game mode, its overlays, its commands)
// here, so that the main loop, the input handlers and the dispatcher reach it without naming it.
#pragma once

namespace hotaru {

struct EngineTables;

void RegisterModes(EngineTables& tables);

}  // namespace hotaru
