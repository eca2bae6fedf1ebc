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

#include <string>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// The picture of the picture command (commands gra and grb, the inline tag; the script reads
// the argument, script/picture_arguments.h).
struct PictureRequest {
  std::string Name;     // the first letter says the kind: A background, B figure, C face, S colour
  int Transition = -1;  // the numbered transition of the update; outside 0-24 nothing is drawn
  char Position = 0;    // figures: 'L' left, 'R' right, 0 centre
};

// Shows a picture by its kind. S is a solid colour: "S" + three colour letters blue, green, red
// (0-9, a-f give 16 x digit, g gives 255, anything else 0).
void ShowPicture(GameState& state, const PictureRequest& picture);
// The clrb command: removes figures ('L' the left one, 'R' the right one, else all) and updates
// the screen with the transition.
void ClearFigures(GameState& state, char side, int transition);
// Composes, applies the colour effect, builds ScreenSurface with its overlays and shows the
// change through transition t (outside 0-24: nothing is drawn).
void UpdateScreen(GameState& state, int transition);
// Rebuilds ScreenSurface from ComposeSurface with its overlays and draws it, without composing
// again and without a transition.
void RefreshScreen(GameState& state);
// The partsload command: loads a picture into OverlaySheet.
void LoadOverlaySheet(GameState& state, std::string_view name);
// The ptset command: draws the rectangle x1,y1 - x2,y2 of OverlaySheet on the window at (x, y),
// leaving out cyan (0xFFFF00). ScreenSurface is not touched.
struct PartPlacement {
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X = 0, Y = 0;
};
void PutPart(GameState& state, const PartPlacement& part);
// The direct command: shows a picture on the window for a time (the script waits meanwhile).
void ShowDirect(GameState& state, std::string_view name, int milliseconds, int x, int y);
// The scroll command: scrolls a picture larger than the screen across it.
struct ScrollRequest {
  std::string Name;
  int Direction = 0;  // 0 up, 1 right, 2 down, 3 left
  int Period = 0;     // milliseconds a pixel
  int Transition = 0;
};
void ScrollPicture(GameState& state, const ScrollRequest& scroll);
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
