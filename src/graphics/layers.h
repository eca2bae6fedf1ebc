// The layers of the game picture: background, figures with masks, face picture, colour effects,
// and the screen update that turns a composition into ScreenSurface and shows it through a
// numbered transition. Also the small picture operations of the script (overlay parts, timed
// direct pictures, scrolling pictures, the sepia fade).
//
// System values used (state.Vars.S): FigureState S023 (1 left, 2 right, 4 centre),
// LeftFigureX S020, RightFigureX S021, ColourEffect S011 (1 darken, 2 sepia, 3 grey),
// DarkenLevel S013 (sixteenths), MirrorFigure S012, NovelDim S008, ScreenBrightness S003,
// IndicatorShown S004.
#pragma once

#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// The picture command (commands gra and grb, the inline tag): "NAME[ ,flags]" where the flags
// hold a transition number and L or R for the left or right figure position. The first letter
// of the name says the kind: A background, B figure, C face, S solid colour ("S" + three colour
// letters blue, green, red: 0-9, a-f give 16 x digit, g gives 255, anything else 0).
void ShowPicture(GameState& state, std::string_view argument);
// The clrb command: removes figures ("...L" the left one, "...R" the right one, else all) and
// updates the screen with the transition number the argument starts with.
void ClearFigures(GameState& state, std::string_view argument);
// Composes, applies the colour effect, builds ScreenSurface with its overlays and shows the
// change through transition t (outside 0-24: nothing is drawn).
void UpdateScreen(GameState& state, int transition);
// Rebuilds ScreenSurface from ComposeSurface with its overlays and draws it, without composing
// again and without a transition.
void RefreshScreen(GameState& state);
// The partsload command: loads a picture into OverlaySheet.
void LoadOverlaySheet(GameState& state, std::string_view name);
// The ptset command: "x1,y1,x2,y2,x,y" (expressions); draws that rectangle of OverlaySheet on
// the window at (x, y), leaving out cyan (0xFFFF00). ScreenSurface is not touched.
void PutPart(GameState& state, std::string_view argument);
// The direct command: "name,milliseconds,x,y": shows a picture on the window for a time.
void ShowDirect(GameState& state, std::string_view argument);
// The scroll command: "name,direction,period,transition" (direction 0 up, 1 right, 2 down,
// 3 left; a missing field repeats the previous one).
void ScrollPicture(GameState& state, std::string_view argument);
// Turns the composition to sepia and fades the window to it.
void ApplySepia(GameState& state);

// The pieces of UpdateScreen, for the other screens that build pictures the same way.
void ComposeLayers(GameState& state);
void ApplyColourEffect(GameState& state);
// Steps 4 and 5 of the update: ScreenSurface from ComposeSurface (dimmed in the full-screen text
// layout) and the overlays.
void BuildScreen(GameState& state);

// Colour effects on whole bitmaps (all bytes alike, rounding down).
void DarkenBitmap(Bitmap& b, int sixteenths);
void SepiaBitmap(Bitmap& b);
void GreyBitmap(Bitmap& b);

}  // namespace hotaru
