// The anim command: a JPEG frame animation from mg_anim.mbl drawn on the window at a position,
// on an absolute clock (start + f x period) that drops the frames a slow machine cannot show and
// repairs the picture from the dropped key frames at catch-up markers. Its sound plays once, or
// its music streams from the animation's own file. The command runs the whole animation inside
// its call, with the script and the idle loop held by EffectBusy.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;
struct EngineTables;

// The command "anim".
void RegisterAnimation(EngineTables& tables);

// "name,x,y,skippable": x and y read leniently, skippable an expression. With skippable non-zero a
// click (or a close request) ends the animation with S040 = 1; the last frame is shown either way
// and stays on ScreenSurface. An unknown name does nothing; an entry that cannot play is refused
// with a trace line.
void PlayAnimation(GameState& state, std::string_view argument);

}  // namespace hotaru
