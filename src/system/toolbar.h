// The tool bar above the game picture: "終了", "ロード", "セーブ", "設定", drawn by us into the
// platform's 800x24 strip; the pop-up menu of "終了" ("タイトルへ戻る", "ゲーム終了") drawn over
// the top-left of the game picture; in full screen the strip shows only while the pointer is near
// it.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"

namespace hotaru {

struct GameState;

enum ToolbarIndex : int { kToolQuit = 0, kToolLoad = 1, kToolSave = 2, kToolSettings = 3 };

// Button geometry in the strip.
constexpr int kToolButtonX = 2, kToolButtonPitch = 70, kToolButtonWidth = 68;
constexpr int kToolButtonY = 1, kToolButtonHeight = 22;
// The pop-up menu on the game surface.
constexpr int kMenuX = 4, kMenuY = 4, kMenuWidth = 150, kMenuItemHeight = 22;

// Which buttons can be used. busy: a blocking effect, dialog or prompt; the backlog leaves
// only "ロード"; "セーブ" and "ロード" follow SaveEnable (0 both, 1 load only, 2 and 3 neither) and
// are off while the save screen is open.
std::array<bool, 4> ToolbarEnabledFor(bool busy, int32_t saveEnable, bool saveScreenOpen,
                                      bool backlogOpen);
// The button at a point of the strip, -1 none.
int ToolbarButtonAt(int x, int y);
// The menu item at a game-surface point, -1 none.
int MenuItemAt(int x, int y);
// In full screen the strip is shown while the pointer is in y < 30 and x < 400.
bool ToolbarWantedAt(int x, int y);

// Recomputes which buttons can be used and redraws the strip.
void UpdateToolbar(GameState& state);
// UpdateToolbar only when the answer changed (cheap; run on every pass and input event, so
// the buttons follow effects and screens that do not call UpdateToolbar themselves).
void RefreshToolbar(GameState& state);
// Draws the strip (captions, hover, the blue "セーブ" while auto mode is on).
void DrawToolbar(GameState& state);

// Pointer events inside the strip.
void ToolbarMouseMove(GameState& state, int x, int y);
void ToolbarMouseDown(GameState& state, int x, int y, MouseButton button);
// A button chosen (a click in the strip, or the automation's toolbar command); a disabled
// button does nothing.
void ToolbarButtonClick(GameState& state, ToolbarButton button);

// The pop-up menu: while it is open it takes every pointer event.
bool MenuIsOpen(const GameState& state);
void MenuMouseMove(GameState& state, int x, int y);
void MenuMouseDown(GameState& state, int x, int y);
void CloseMenu(GameState& state);
// An item chosen (a click in the menu, or the automation's menu command).
void MenuItemChosen(GameState& state, MenuItem item);

}  // namespace hotaru
