#include "graphics/screen_hooks.h"

namespace hotaru {

// Nothing to draw until the map exists.
void DrawDayIndicator(GameState&) {}
// No list to mark until the gallery exists.
void MarkPictureSeen(GameState&, std::string_view) {}

}  // namespace hotaru
