// The off-screen surfaces from which the game picture is built, and the picture names that
// save files keep.
#pragma once

#include <cstdint>
#include <string>

#include "common/bitmap.h"

namespace hotaru {

struct LayerState {
  Bitmap BgSurface{kScreenWidth, kScreenHeight};
  Bitmap CenterFigure, CenterMask;
  Bitmap LeftFigure, LeftMask;
  Bitmap RightFigure, RightMask;
  Bitmap FacePicture;
  Bitmap ComposeSurface{kScreenWidth, kScreenHeight};
  Bitmap ScreenSurface{kScreenWidth, kScreenHeight};
  Bitmap PrevScreenSurface{kScreenWidth, kScreenHeight};
  Bitmap WorkSurface{kScreenWidth, kScreenHeight};
  Bitmap OverlaySheet;
  Bitmap PartsSheet;

  std::string CurrentBgName, CurrentFigureName, CurrentRightFigureName, CurrentFaceName;
  bool NoUpdate = false;
  uint32_t FrameClockStart = 0;
};

}  // namespace hotaru
