// Message window, page and backlog state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/bitmap.h"

namespace hotaru {

constexpr int kPageLines = 20;
constexpr int kPageColumns = 100;
constexpr int kBacklogLines = 200;
constexpr int kBacklogLineSize = 60;
constexpr int kNameSlots = 20;
constexpr int kNameSlotSize = 32;

struct TextCursorPos {
  int32_t Line = 0;
  int32_t Column = 0;
};

struct TextState {
  static constexpr std::array<uint8_t, 32 * 3> WhiteRow() {
    std::array<uint8_t, 32 * 3> row{};
    for (auto& b : row) b = 255;
    return row;
  }

  TextCursorPos TextCursor;
  bool LargeFont = false;
  int32_t TextColour = 0;
  std::array<std::array<uint8_t, kPageColumns>, kPageLines> PageText{};
  std::array<std::array<uint8_t, kPageColumns>, kPageLines> PageColours{};
  int32_t PageCharCount = 0;
  bool PageEmpty = true;
  bool WindowVisible = false;
  bool NovelLayout = false;
  std::string NamePlateText;
  int32_t NamePlateX = 0;
  bool FrameCacheValid = false;
  std::array<uint8_t, 10240> ReadMarks{};

  // Font height of the plain text path (Windows convention, see PointHeight).
  int32_t CanvasFontHeight = -24;

  // Glyph colour: the colour last made current and a row of it for the glyph blend.
  uint32_t CurrentTextColour = 0xFFFFFF;
  std::array<uint8_t, 32 * 3> TextColourFill = WhiteRow();

  // Interface pictures, loaded at start-up ("parts" is the layers' PartsSheet).
  Bitmap NamePlateSheet;      // "sys_nameplt": the plate over its mask
  Bitmap AutoIndicatorSheet;  // "sys_atcr": the bar and the speed marker over their masks
  Bitmap ChoiceWindowSheet;   // "s_win"

  // Derived images, rebuilt from the background whenever it changes.
  Bitmap WindowFrameImage{784, 138};
  Bitmap WindowFrameCache{784, 138};
  Bitmap NamePlateImage;
  Bitmap AutoIndicatorBase{152, 24};   // the bar blended over the background
  Bitmap AutoIndicatorImage{152, 24};  // the base with the speed marker
  Bitmap ButtonAreaClean{160, 100};    // the button area of the frame without buttons
  Bitmap ButtonStripImage{160, 100};
  std::array<Bitmap, 8> WaitCursorFrames;
  Bitmap GlyphCell{32, 28};

  // Backlog: lines 0..BacklogCount-1 complete, line BacklogCount being written.
  std::array<uint8_t, (kBacklogLines + 1) * kBacklogLineSize> Backlog{};
  int32_t BacklogCount = 0;
  int32_t BacklogWritePos = 0;
  bool BacklogOpen = false;
  int32_t BacklogScroll = 0;
  Bitmap BacklogSheet;  // "BACKLOG": the scroll arrows beside their masks
  Bitmap BacklogBase;   // the darkened panel with the arrows, without text
  Bitmap BacklogView;   // the panel being shown
};

}  // namespace hotaru
