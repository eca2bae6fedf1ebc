// What higher layers add to the pictures the graphics build: the message window drawn over a new
// screen, the day indicator of the map, the text font put back after a transition, the gallery's
// note of a background shown. Each layer registers its rows (AddScreenOverlay); the graphics call
// them at the right moments, in the order they were registered.
#pragma once

#include <string_view>
#include <vector>

namespace hotaru {

struct GameState;

struct ScreenOverlay {
  std::string_view Name;
  // Draws over a freshly built ScreenSurface; decides itself whether it shows.
  void (*Draw)(GameState&) = nullptr;
  // A numbered transition has ended (the text font is selected again).
  void (*TransitionEnded)(GameState&) = nullptr;
  // A background picture was named (also when fast skip only records it).
  void (*BackgroundShown)(GameState&, std::string_view name) = nullptr;
};

using ScreenOverlayList = std::vector<ScreenOverlay>;

void AddScreenOverlay(ScreenOverlayList& list, const ScreenOverlay& overlay);

// Called by the graphics.
void DrawScreenOverlays(GameState& state);
void NotifyTransitionEnded(GameState& state);
void NotifyBackgroundShown(GameState& state, std::string_view name);

}  // namespace hotaru
