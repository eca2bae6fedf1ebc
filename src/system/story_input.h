// The input of the story itself (game mode 0: the message window's buttons, choices, skip and
// auto, the wait for a click) and of the view with the message window hidden (game mode 1):
// what a pointer move, a press, a release, the wheel or a key does when no overlay took it.
#pragma once

#include "platform/platform.h"
#include "system/input_actions.h"

namespace hotaru {

struct GameState;

void StoryPointerMove(GameState& state, int x, int y);
void StoryPress(GameState& state, MouseButton button, int x, int y);
void StoryRelease(GameState& state, MouseButton button, int x, int y);
void StoryWheel(GameState& state, int delta);
void StoryAction(GameState& state, PlayerAction action);

void HiddenWindowPress(GameState& state, MouseButton button, int x, int y);
void HiddenWindowAction(GameState& state, PlayerAction action);

}  // namespace hotaru
