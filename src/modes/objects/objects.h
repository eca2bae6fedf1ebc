// The obj_ commands: up to 32 masked sprite objects that scripts load, place, fix and erase, and
// an off-screen frame buffer in which several objects are composed before one draw (no flicker).
//
// An object's picture holds its image in the upper half and its mask in the lower half. Drawing
// it at (x, y) takes the target's rectangle under it into the work picture, masked-blends the
// image over it row by row, and draws the result: "set " on the window only (the next screen
// update removes it), "fix" on the window and ScreenSurface (it stays), "b_set " into the frame
// buffer. "era " erases an object: the window gets back ScreenSurface's rectangle under it.
// A wait argument paces a sequence: the command returns a whole number of wait periods after it
// began.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;
struct EngineTables;

// The command "obj_".
void RegisterObjects(EngineTables& tables);

// The text after "obj_": "load N,picture", "del N", "set N,x,y[,wait]", "fix N,x,y[,wait]",
// "era N,x,y[,wait]", "b_make", "b_end", "b_reset", "b_set N,x,y", "b_show". N, x, y and wait
// are expressions. Unknown sub-commands and object numbers outside 0..31 do nothing (traced).
void RunObjectCommand(GameState& state, std::string_view text);

}  // namespace hotaru
