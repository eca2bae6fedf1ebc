// What other parts of the game draw over a freshly built screen, and what they note when a
// picture is shown. The graphics code calls these at the right moments; each is filled by the
// part that owns the drawing.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;

// The message window over a new background: rebuild its frame (ComposeWindowFrame), draw
// WindowFrameImage at 7,455 and NamePlateImage at 14,410, the window buttons and the page's text
// (RedrawPageText), all into ScreenSurface. Filled by the message window.
void DrawMessageWindowOverlay(GameState& state);
// The day indicator at IndicatorX, IndicatorY on ScreenSurface. Filled by the map.
void DrawDayIndicator(GameState& state);
// Selects the text font again after a transition. Filled by the message window.
void ApplyTextFont(GameState& state);
// A background was shown: the gallery marks it seen when it lists it. Filled by the gallery.
void MarkPictureSeen(GameState& state, std::string_view name);

}  // namespace hotaru
