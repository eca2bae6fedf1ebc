/*
 * Builds the game picture in layers. ShowPicture loads a background, figure, face or solid colour
 * into LayerState, choosing by the name's first letter, and records the name. UpdateScreen then
 * saves the old screen in PrevScreenSurface, merges background and figures into ComposeSurface,
 * applies the colour effect, and turns the result into ScreenSurface with the registered overlays
 * before RunTransition shows the change. The FigureState value picks the figures to merge: exactly
 * 4 means the centre figure alone, and bits 1 and 2 mean the left and right ones. When SkipState
 * is 3, names and figure bits change but nothing is loaded.
 */
#include "graphics/layers.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/kernels.h"
#include "graphics/screen_overlays.h"
#include "graphics/surface_ops.h"
#include "graphics/transitions.h"
#include "platform/platform.h"
#include "resources/picture_loader.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// Top-left corner, on both ScreenSurface and the window, where the face picture is drawn.
constexpr int kFaceX = 22, kFaceY = 475;
// CopyRectKeyed reads the key as 0x00BBGGRR, so this value has full blue and green bytes and a
// zero red byte.
constexpr uint32_t kPartKey = 0xFFFF00;  // cyan

// The script error report of a picture that could not be loaded.
void ReportPicture(GameState& state, std::string_view name) {
  // A failure is only traced; each caller decides for itself whether to go on or return.
  Trace(state.Services.Trace, 3, "GRA:" + std::string(name));
}

// Turns one colour letter into a byte. A digit d gives 16*d, so '8' gives 128 and 'f' gives 240.
// 'g' reaches the full 255 that no digit can, and any other letter gives 0.
int ColourLetter(char c) {
  if (c >= '0' && c <= '9') return 16 * (c - '0');
  if (c >= 'a' && c <= 'f') return 16 * (c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return 16 * (c - 'A' + 10);
  if (c == 'g' || c == 'G') return 255;
  return 0;
}

// Flips each row left to right in place, swapping 3-byte pixels from both ends towards the middle;
// with an odd width the middle pixel stays put.
void MirrorBitmap(Bitmap& b) {
  for (int y = 0; y < b.Height; ++y) {
    uint8_t* row = b.Row(y);
    for (int l = 0, r = b.Width - 1; l < r; ++l, --r)
      for (int c = 0; c < 3; ++c) std::swap(row[l * 3 + c], row[r * 3 + c]);
  }
}

// Merges `figure` through `mask` into `dst` with the figure's top left at (x0, y0), clipped to
// the destination. The covered size is what figure and mask both hold.
void MergeFigure(Bitmap& dst, const Bitmap& figure, const Bitmap& mask, int x0, int y0,
                 bool subtractAdd) {
  // The smaller size of figure and mask bounds the merge, so neither source is read past its end:
  // a 300-wide figure with a 280-wide mask covers 280 columns.
  int w = std::min(figure.Width, mask.Width), h = std::min(figure.Height, mask.Height);
  int fx = 0, fy = 0;
  // A negative origin skips that many source columns and shrinks the width: x0 = -50 with w = 300
  // gives fx = 50, w = 250, x0 = 0.
  if (x0 < 0) fx = -x0, w += x0, x0 = 0;
  if (y0 < 0) fy = -y0, h += y0, y0 = 0;
  // After the left and top cuts, the size is cut to the destination's right and bottom edges.
  w = std::min(w, dst.Width - x0);
  h = std::min(h, dst.Height - y0);
  // A figure lying wholly outside the destination returns before any row pointer is formed.
  if (w <= 0 || h <= 0) return;
  const size_t bytes = size_t(w) * 3;
  for (int y = 0; y < h; ++y) {
    uint8_t* d = dst.At(x0, y0 + y);
    const uint8_t* s = figure.At(fx, fy + y);
    const uint8_t* m = mask.At(fx, fy + y);
    // Both kernels take the destination row as background and output at once, so the merge happens
    // in place over what was composed before.
    if (subtractAdd)
      SubtractMaskAddRow(d, s, m, d, bytes);
    else
      MaskedBlendRow(d, s, m, d, bytes);
  }
}

// Loads a figure and its mask ("M" + the name without its first letter). False when the figure
// itself could not be loaded.
bool LoadFigure(GameState& state, const std::string& name, Bitmap& figure, Bitmap& mask) {
  // When the figure fails to load, the previous figure and mask stay in their bitmaps and the
  // caller does not set the figure's bit.
  if (!LoadPicture(state, name, figure)) {
    ReportPicture(state, name);
    return false;
  }
  std::string maskName = name;
  // Only the first letter is replaced, so "B012" pairs with "M012". The name is never empty here,
  // because ShowPicture returns on an empty name.
  maskName[0] = 'M';
  // A missing mask is reported but still counts as success, so the figure is merged through
  // whatever the mask bitmap already holds.
  if (!LoadPicture(state, maskName, mask)) ReportPicture(state, maskName);
  return true;
}

}  // namespace

// Scales every byte by level/16, with the level clamped to 0..16. A level of 8 halves each byte
// (200 becomes 100), 0 gives black, and 16 or more leaves the picture as it is.
void DarkenBitmap(Bitmap& b, int sixteenths) {
  const unsigned level = unsigned(std::clamp(sixteenths, 0, 16));
  for (uint8_t& p : b.Pixels) p = uint8_t(p * level / 16);
}

// For each whole pixel, the mean a of its three bytes goes out as a/4, 3a/4 and a to bytes 0, 1
// and 2. A grey 200 becomes 50, 150, 200, with byte 0 the blue one in CopyRectKeyed's key layout.
void SepiaBitmap(Bitmap& b) {
  for (size_t i = 0; i + 2 < b.Pixels.size(); i += 3) {
    const unsigned a = (b.Pixels[i] + b.Pixels[i + 1] + b.Pixels[i + 2]) / 3u;
    b.Pixels[i] = uint8_t(a / 4);
    b.Pixels[i + 1] = uint8_t(3 * a / 4);
    b.Pixels[i + 2] = uint8_t(a);
  }
}

// Uses the same rounded-down mean as SepiaBitmap and writes it to all three bytes, so (10, 10, 11)
// becomes 10, 10, 10.
void GreyBitmap(Bitmap& b) {
  for (size_t i = 0; i + 2 < b.Pixels.size(); i += 3) {
    const uint8_t a = uint8_t((b.Pixels[i] + b.Pixels[i + 1] + b.Pixels[i + 2]) / 3u);
    b.Pixels[i] = b.Pixels[i + 1] = b.Pixels[i + 2] = a;
  }
}

// Dispatches on the first letter without regard to case. The name is recorded before the
// record-only check, so the recorded names follow the script even during fast skip. Unknown
// letters return without changing anything.
void ShowPicture(GameState& state, const PictureRequest& picture) {
  LayerState& L = state.Layers;
  const std::string& name = picture.Name;
  const int transition = picture.Transition;
  const char position = picture.Position;
  // Ignoring an empty name also keeps name[0] below in range.
  if (name.empty()) return;
  TraceEvent(state.Services.Trace, "picture", {{"name", name}, {"transition", transition}});

  // In SkipState 3, names and figure bits change, but no picture is loaded and nothing is drawn
  // from here.
  const bool recordOnly = state.SkipState == 3;
  int32_t& figures = state.Vars.S(FigureState);
  switch (std::toupper(static_cast<unsigned char>(name[0]))) {
    case 'A':
      // The overlays hear of the background before the skip check, so they are told even when
      // nothing is loaded.
      NotifyBackgroundShown(state, name);
      L.CurrentBgName = name;
      if (recordOnly) return;
      if (!LoadPicture(state, name, L.BgSurface)) {
        ReportPicture(state, name);
        return;
      }
      // A new background clears every figure bit. Under NoUpdate the figure bits survive and
      // nothing is redrawn.
      if (!L.NoUpdate) {
        figures = 0;
        UpdateScreen(state, transition);
      }
      // Returning, rather than breaking, keeps the shared update below from running a second time.
      return;
    case 'B':
      // Position 0 is the centre figure. It alone sets FigureState to exactly 4, which replaces
      // any left or right pair.
      if (position == 0) {
        L.CurrentFigureName = name;
        if (recordOnly) {
          figures = 4;
        } else if (LoadFigure(state, name, L.CenterFigure, L.CenterMask)) {
          // Both figure and mask are mirrored once, at load time, so they stay aligned for the
          // merge.
          if (state.Vars.S(MirrorFigure) == 1) {
            MirrorBitmap(L.CenterFigure);
            MirrorBitmap(L.CenterMask);
          }
          figures = 4;
        }
      } else {
        const bool left = position == 'L';
        const int bit = left ? 1 : 2;
        // The centre bit is dropped first, so a side figure removes a centre one while the other
        // side's bit stays: 4 becomes 0 and then 1 for a left figure.
        figures &= ~4;
        (left ? L.CurrentFigureName : L.CurrentRightFigureName) = name;
        // In record-only mode the bit is set just as if the load had succeeded.
        if (recordOnly || LoadFigure(state, name, left ? L.LeftFigure : L.RightFigure,
                                     left ? L.LeftMask : L.RightMask))
          figures |= bit;
      }
      break;
    // The face goes straight into ScreenSurface and onto the window, with no composition and no
    // transition; ComposeSurface is not touched.
    case 'C':
      L.CurrentFaceName = name;
      if (recordOnly) return;
      if (!LoadPicture(state, name, L.FacePicture)) {
        ReportPicture(state, name);
        return;
      }
      CopyRect(L.ScreenSurface, kFaceX, kFaceY, L.FacePicture, 0, 0, L.FacePicture.Width,
               L.FacePicture.Height);
      DrawOnWindow(L.FacePicture, kFaceX, kFaceY);
      PresentWindow();
      return;
    case 'S':
      L.CurrentBgName = name;
      if (!recordOnly) {
        // Letters at positions 1 to 3 give blue, green and red. A missing letter gives 0, so "S"
        // alone is black and "Sg" is full blue only.
        const int blue = name.size() > 1 ? ColourLetter(name[1]) : 0;
        const int green = name.size() > 2 ? ColourLetter(name[2]) : 0;
        const int red = name.size() > 3 ? ColourLetter(name[3]) : 0;
        // A solid colour always covers the whole screen, whatever size the last background had.
        if (L.BgSurface.Width != kScreenWidth || L.BgSurface.Height != kScreenHeight)
          L.BgSurface.Resize(kScreenWidth, kScreenHeight);
        // Red goes in the low byte, green in bits 8 to 15 and blue in bits 16 to 23.
        L.BgSurface.Fill(uint32_t(red) | (uint32_t(green) << 8) | (uint32_t(blue) << 16));
        // Unlike a background, a colour clears the figures even when NoUpdate holds back the
        // update.
        figures = 0;
      }
      break;
    default:
      return;
  }
  // Figures and colours reach this update even in record-only mode. RunTransition then forces
  // transition 0, because SkipState is non-zero.
  if (!L.NoUpdate) UpdateScreen(state, transition);
}

// While the centre figure is up (FigureState exactly 4), any side clears everything. Otherwise 'L'
// keeps only bit 2 and 'R' keeps only bit 1. The names are cleared only on the full clear, and the
// screen is updated even when no bit changed.
void ClearFigures(GameState& state, char side, int transition) {
  LayerState& L = state.Layers;
  int32_t& figures = state.Vars.S(FigureState);
  auto forget = [&] {
    figures = 0;
    L.CurrentFigureName.clear();
    L.CurrentRightFigureName.clear();
  };
  if (figures == 4) {
    forget();
  } else if (side == 'L') {
    figures &= 2;
  } else if (side == 'R') {
    figures &= 1;
  } else {
    forget();
  }
  UpdateScreen(state, transition);
}

void ComposeLayers(GameState& state) {
  LayerState& L = state.Layers;
  // The window frame cached over the previous composition is stale now.
  state.Text.FrameCacheValid = false;
  Bitmap& compose = L.ComposeSurface;
  // The background is copied at its own size, so one smaller than ComposeSurface leaves the rest
  // of the previous composition in place.
  CopyRect(compose, 0, 0, L.BgSurface, 0, 0, L.BgSurface.Width, L.BgSurface.Height);
  const int32_t figures = state.Vars.S(FigureState);
  // Only exactly 4 takes the centre path and returns; any other value is read as left and right
  // bits.
  if (figures == 4) {
    // Centred by the mask's width; pictures of odd width are placed on the pixel to the left of
    // the exact centre.
    const int x0 = (kScreenWidth - L.CenterMask.Width) / 2;
    // The centre figure is top-aligned. CPU levels below 2 merge it with the subtract-add kernel
    // and the others with the blend kernel.
    MergeFigure(compose, L.CenterFigure, L.CenterMask, x0, 0, state.CpuLevel < 2);
    return;
  }
  // Each side figure is centred on its x value by the figure's own width, so LeftFigureX 200 with
  // a 300-wide figure starts at 50. The right figure is merged last and covers any overlap.
  if (figures & 1)
    MergeFigure(compose, L.LeftFigure, L.LeftMask,
                state.Vars.S(LeftFigureX) - L.LeftFigure.Width / 2, 0, false);
  if (figures & 2)
    MergeFigure(compose, L.RightFigure, L.RightMask,
                state.Vars.S(RightFigureX) - L.RightFigure.Width / 2, 0, false);
}

// Works on ComposeSurface in place, after the merge. Any ColourEffect value other than 1 to 3
// leaves it as it is, and darkening reads DarkenLevel as sixteenths.
void ApplyColourEffect(GameState& state) {
  Bitmap& compose = state.Layers.ComposeSurface;
  switch (state.Vars.S(ColourEffect)) {
    case 1:
      DarkenBitmap(compose, state.Vars.S(DarkenLevel));
      break;
    case 2:
      SepiaBitmap(compose);
      break;
    case 3:
      GreyBitmap(compose);
      break;
    default:
      break;
  }
}

// In the normal layout, ScreenSurface is a plain copy at brightness 16. In the novel layout,
// NovelDim becomes the brightness and scales every byte by k = dim*16, clamped to 0..256, so dim 8
// gives 128. The overlays are drawn after the scaling, so they are never dimmed.
void BuildScreen(GameState& state) {
  LayerState& L = state.Layers;
  if (!state.Text.NovelLayout) {
    state.Vars.S(ScreenBrightness) = 16;
    L.ScreenSurface = L.ComposeSurface;
  } else {
    const int32_t dim = state.Vars.S(NovelDim);
    state.Vars.S(ScreenBrightness) = dim;
    const int k = std::clamp(dim * 16, 0, 256);
    // Without the vector unit the plain loop does the dimming: the screen must show the new
    // picture on every machine.
    if (L.ScreenSurface.Width != L.ComposeSurface.Width ||
        L.ScreenSurface.Height != L.ComposeSurface.Height)
      L.ScreenSurface.Resize(L.ComposeSurface.Width, L.ComposeSurface.Height);
    // The scalar path takes Pixels.size() bytes of ComposeSurface into ScreenSurface, which is why
    // the sizes were matched just before.
    if (state.CpuLevel < 2)
      scalar::ScaleRow(L.ComposeSurface.Pixels.data(), L.ScreenSurface.Pixels.data(),
                       L.ComposeSurface.Pixels.size(), k);
    else
      ScaleRows(L.ComposeSurface, k, L.ScreenSurface);
  }
  DrawScreenOverlays(state);
}

// The order matters: PrevScreenSurface must take the old screen before BuildScreen overwrites
// ScreenSurface, because the transition moves from one to the other. RunTransition clears
// EffectBusy when it ends.
void UpdateScreen(GameState& state, int transition) {
  LayerState& L = state.Layers;
  state.EffectBusy = true;
  L.PrevScreenSurface = L.ScreenSurface;
  ComposeLayers(state);
  ApplyColourEffect(state);
  BuildScreen(state);
  RunTransition(state, transition);
}

// Nothing is composed again and no colour effect is applied, so changed figures or backgrounds are
// not picked up. Only the dimming and the overlays are redone.
void RefreshScreen(GameState& state) {
  BuildScreen(state);
  ShowOnWindow(state.Layers.ScreenSurface);
}

// A failed load is only reported, and later PutPart calls use whatever OverlaySheet holds.
void LoadOverlaySheet(GameState& state, std::string_view name) {
  if (!LoadPicture(state, name, state.Layers.OverlaySheet)) ReportPicture(state, name);
}

void PutPart(GameState& state, const PartPlacement& part) {
  // x2 and y2 are exclusive, so 10,10 - 20,30 copies 10 x 20 pixels. An empty or inverted
  // rectangle draws nothing and does not present.
  const int x1 = part.X1, y1 = part.Y1, width = part.X2 - x1, height = part.Y2 - y1;
  if (width <= 0 || height <= 0) return;
  // The part goes on the window only, so the next screen build or transition draws over it.
  CopyRectKeyed(ThePlatform().WindowSurface(), part.X, part.Y, state.Layers.OverlaySheet, x1, y1,
                width, height, kPartKey);
  PresentWindow();
}

// The time counts from before the load, so a slow load eats into the time shown. ScriptRunning is
// false only for the wait.
void ShowDirect(GameState& state, std::string_view name, int ms, int x, int y) {
  Platform& platform = ThePlatform();
  const uint32_t start = platform.Ticks();
  if (LoadPicture(state, name, state.Layers.OverlaySheet)) {
    DrawOnWindow(state.Layers.OverlaySheet, x, y);
    PresentWindow();
  } else {
    ReportPicture(state, name);
  }
  state.Script.ScriptRunning = false;
  for (;;) {
    // The ticks are subtracted as unsigned values, so the elapsed time stays right across a
    // counter wrap. A termination request ends the wait early.
    const int32_t left = ms - int32_t(platform.Ticks() - start);
    if (left <= 0 || platform.TerminateRequested()) break;
    platform.WaitMessages(uint32_t(left));
  }
  state.Script.ScriptRunning = true;
}

void ScrollPicture(GameState& state, const ScrollRequest& scroll) {
  LayerState& L = state.Layers;
  const std::string& name = scroll.Name;
  const int direction = scroll.Direction;
  const int period = scroll.Period;
  const int transition = scroll.Transition;
  Bitmap picture;
  if (!LoadPicture(state, name, picture)) {
    ReportPicture(state, name);
    return;
  }
  // Directions 0 and 2 move along the height, 1 and 3 along the width. steps is the overhang in
  // pixels: a picture 400 pixels taller than the screen gives 400 steps, and one no larger gives
  // 0, so it is shown without scrolling.
  const bool vertical = direction == 0 || direction == 2;
  const int steps = std::max(0, vertical ? picture.Height - kScreenHeight
                                         : picture.Width - kScreenWidth);
  // Maps step i to a source offset. Up (0) and left (3) start at the far end and move back; down
  // and right start at 0. Any other direction stays at 0,0.
  auto offset = [&](int i, int& ox, int& oy) {
    ox = oy = 0;
    switch (direction) {
      case 0: oy = steps - i; break;
      case 1: ox = i; break;
      case 2: oy = i; break;
      case 3: ox = steps - i; break;
      default: break;
    }
  };
  // GameMode is switched for the scroll and put back at the end; no early return lies in between.
  const int32_t previousMode = state.GameMode;
  state.GameMode = kModePictureScroll;
  int ox, oy;
  // The first frame enters through the requested transition from the current screen.
  offset(0, ox, oy);
  L.PrevScreenSurface = L.ScreenSurface;
  CopyRect(L.ScreenSurface, 0, 0, picture, ox, oy, kScreenWidth, kScreenHeight);
  RunTransition(state, transition);

  state.EffectBusy = state.TransitionRunning = true;
  Bitmap& window = ThePlatform().WindowSurface();
  StartFrameClock(state);
  // WaitFrame returns how many periods passed, so late frames advance several pixels instead of
  // slowing the scroll. A skip request or a close stops the loop at once.
  for (int i = 0; i < steps && state.SkipRequest == 0 && !ThePlatform().TerminateRequested();) {
    offset(i, ox, oy);
    CopyRect(window, 0, 0, picture, ox, oy, kScreenWidth, kScreenHeight);
    PresentWindow();
    i += WaitFrame(state, uint32_t(std::max(period, 1)));
  }
  // However the loop ended, ScreenSurface keeps the final offset.
  offset(steps, ox, oy);
  CopyRect(L.ScreenSurface, 0, 0, picture, ox, oy, kScreenWidth, kScreenHeight);
  ShowOnWindow(L.ScreenSurface);
  state.EffectBusy = state.TransitionRunning = false;
  state.GameMode = previousMode;
}

// Unlike UpdateScreen, the sepia picture also replaces ComposeSurface, so later RefreshScreen
// calls keep it. No dimming is applied before the overlays.
void ApplySepia(GameState& state) {
  LayerState& L = state.Layers;
  state.EffectBusy = true;
  // The fade starts from the picture the window shows now.
  L.PrevScreenSurface = L.ScreenSurface;
  Bitmap sepia = L.ComposeSurface;
  SepiaBitmap(sepia);
  L.ScreenSurface = sepia;
  L.ComposeSurface = std::move(sepia);
  // The window frame cached over the colour picture would show it through its glass.
  state.Text.FrameCacheValid = false;
  DrawScreenOverlays(state);
  StartFrameClock(state);
  // The weight rises from 48 by 8 for each 20 ms period, about 26 frames on time. Only a close
  // request cuts the fade short, not a click.
  for (int w = 48; w < 256 && !ThePlatform().TerminateRequested();) {
    CrossFade(L.ScreenSurface, L.PrevScreenSurface, w, L.WorkSurface);
    ShowOnWindow(L.WorkSurface);
    w += 8 * WaitFrame(state, 20);
  }
  ShowOnWindow(L.ScreenSurface);
  state.EffectBusy = false;
}

}  // namespace hotaru
