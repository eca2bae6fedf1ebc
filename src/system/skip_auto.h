// Skip and auto mode: the message-window buttons 1 and 2, Shift held for skipping, Ctrl for
// auto, the speed set on the auto indicator, and the stops before choices and on clicks.
//
// SkipState: 0 off; 1 normal; 2 fast (plain text); 3 fast without loading pictures, reached only
// from the skip button with the "SkipMode" setting at 2. Leaving state 3 rebuilds the screen.
#pragma once

#include <cstdint>

namespace hotaru {

struct GameState;

// The decisions, kept pure for the tests.
// The state the skip button starts: the "SkipMode" setting + 1.
int32_t SkipStateForButton(int32_t skipMode);
// The state Shift starts: as the button, but 1 instead of 3.
int32_t SkipStateForHeldKey(int32_t skipMode);
// The level auto mode starts at: the remembered level, or 3 when it lies outside 1..6.
int32_t AutoLevelAtSwitchOn(int32_t memory);
// The auto indicator's speed area: 653 < x < 754, 430 < y < 455.
bool InAutoIndicator(int x, int y);
// The level a click on the indicator sets: (x - 655) / 10 + 1, 1..10 inside the area.
int32_t AutoLevelAt(int x);

// Loads the pictures whose names the layers recorded (the fast skip only records them; a load
// restores them) and composes them, without showing anything yet. A background name beginning
// with "S" is a solid colour.
void RebuildLayersFromNames(GameState& state);

// Ends skipping and auto mode when the "BreakonSelect" setting is on or force is set.
void StopSkipAndAuto(GameState& state, bool force);
// Ends skipping: skip and auto lights off, SkipState 0 (leaving state 3 rebuilds the screen).
void EndSkip(GameState& state);
// Ends auto mode: AutoLevel 0, the indicator redrawn, the save caption black again.
void EndAuto(GameState& state);

// Button 1: auto light off; toggles skipping in the state the setting gives.
void ToggleSkipButton(GameState& state);
// Button 2 and Ctrl: toggles auto mode (the level is remembered when it goes off), skip light off.
void ToggleAuto(GameState& state);
// Shift down / up: skipping lasts while it is held.
void BeginHeldSkip(GameState& state);
void EndHeldSkip(GameState& state);
// A click on the indicator in auto mode: sets the level and its memory.
void SetAutoLevelFromIndicator(GameState& state, int x);

}  // namespace hotaru
