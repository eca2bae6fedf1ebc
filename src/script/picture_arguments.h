// The arguments of the picture commands, read from the script's text into the typed requests the
// graphics take (graphics/layers.h). Pure: text in, values out.
#pragma once

#include <string_view>

#include "graphics/layers.h"

namespace hotaru {

// gra, grb and the inline picture tag: "NAME[ ,flags]". The name runs to a blank, a comma, "]"
// or a NUL (64 bytes at most); the flags, read up to character position 63, hold a transition
// number (the last one counts) and L or R (either case) for the left or right figure position.
PictureRequest ParsePictureArgument(std::string_view argument);

// clrb: the transition number the argument starts with, and the side its last character names
// ('L', 'R', either case; else 0: every figure).
struct ClearFiguresRequest {
  char Side = 0;
  int Transition = 0;
};
ClearFiguresRequest ParseClearFiguresArgument(std::string_view argument);

// direct: "name,milliseconds,x,y" (the name 32 bytes at most, the numbers lenient, missing ones 0).
struct DirectRequest {
  std::string_view Name;
  int Milliseconds = 0, X = 0, Y = 0;
};
DirectRequest ParseDirectArgument(std::string_view argument);

// scroll: "name,direction,period,transition" (numbers lenient); a missing field repeats the last
// one given.
ScrollRequest ParseScrollArgument(std::string_view argument);

}  // namespace hotaru
