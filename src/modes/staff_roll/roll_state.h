// The staff roll's state, valid while GameMode is the staff roll.
#pragma once

#include <array>
#include <cstdint>

#include "common/bitmap.h"

namespace hotaru {

// The panel of text: 12 characters by 8 lines of 24-pixel cells in a 296x200 panel, the text's
// shadow falling 4 pixels right and down.
constexpr int kRollCell = 24;
constexpr int kRollColumns = 12;
constexpr int kRollLines = 8;
constexpr int kRollSlots = kRollColumns * kRollLines;
constexpr int kRollTextWidth = kRollColumns * kRollCell;  // 288
constexpr int kRollTextHeight = kRollLines * kRollCell;   // 192
constexpr int kRollPanelWidth = 296;
constexpr int kRollPanelHeight = 200;
constexpr int kRollShadowOffset = 4;

struct RollState {
  int32_t Layout = 1;  // the text effect of put and era, 1 to 5
  int32_t LineNo = 0, ColumnNo = 0;
  std::array<uint16_t, kRollSlots> CharCodes{};  // slot = line x 12 + column; 0 empty
  // Layouts 1 and 5: a 24x2304 strip, the character of slot s at y = 24s. Layouts 2 to 4: a
  // 288x192 image, line l at y = 24l.
  Bitmap TextSource;
  Bitmap PanelText;  // 296x200: the text as shown now, white on black
  Bitmap Panel;      // 296x200: the panel as presented on the window
  int32_t PanelX = 0, PanelY = 0;
  uint32_t Start = 0;       // clock when the roll began
  int32_t WaitUntil = 0;    // ms after Start before the roll goes on; 0 no wait
  bool EndRequest = false;  // a click or "end"
};

// The ending scroll's state while it runs (GameMode text roll).
struct EndingScrollState {
  int32_t ScrollY = 0;
  bool EndRequest = false;
};

}  // namespace hotaru
