// The seven buttons of the message window (skip, auto, hide, quick save, quick load, backlog,
// voice replay): hit test, hover, their actions, and the view with the window hidden.
#pragma once

#include <array>
#include <cstdint>

namespace hotaru {

struct GameState;

struct ButtonRect {
  int Left, Top, Right, Bottom;  // inclusive, relative to the window frame at (7, 455)
};
// Button n (1..7) is entry n - 1.
extern const std::array<ButtonRect, 7> kWindowButtonRects;
constexpr int kFrameX = 7, kFrameY = 455;

// Which buttons the player may use: a bit (1 << n) per button n.
using ButtonMask = uint32_t;
constexpr ButtonMask kAllButtons = 0xFE;
// The buttons that act during a choice: skip, auto, quick save, backlog.
constexpr ButtonMask kChoiceButtons = (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6);

// The button at a game-surface point, after the SaveEnable (S000) and scene-viewing rules:
// 1 leaves out quick save, 2 quick save and quick load, 3 every button; scene viewing leaves out
// quick save and quick load. 0 when none.
int ButtonAtPoint(int x, int y, int32_t saveEnable, bool sceneViewing, ButtonMask allowed);

// Hover test at the pointer: the hovered button shows state 2 unless it is lit; redrawn on change.
void ButtonHover(GameState& state, int x, int y, ButtonMask allowed);
// The action of HoveredButton on a click; false when no button acted. Then the buttons are
// redrawn and HoveredButton is 0.
bool ButtonAction(GameState& state, ButtonMask allowed);
// Mouse up: quick save, quick load and backlog lit by a press go back to normal.
void ReleasePressedButtons(GameState& state);

// The view without the message window (right click, Space, button 3), and back.
void HideWindowView(GameState& state);
void RestoreWindowView(GameState& state);

}  // namespace hotaru
