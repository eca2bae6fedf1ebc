#include "graphics/screen_hooks.h"

namespace hotaru {

// Nothing to draw until the message window exists.
void DrawMessageWindowOverlay(GameState&) {}
// Nothing to draw until the map exists.
void DrawDayIndicator(GameState&) {}
// No font to select until the message window exists.
void ApplyTextFont(GameState&) {}
// No list to mark until the gallery exists.
void MarkPictureSeen(GameState&, std::string_view) {}

}  // namespace hotaru
