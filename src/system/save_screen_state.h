// State of the save and load screen (open while SaveLoadScreen is set).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/bitmap.h"

namespace hotaru {

constexpr int kSaveScreenSlots = 40;

// HoverTarget values besides slots 1..40.
enum SaveScreenTarget : int32_t {
  kTargetNone = 0,
  kTargetAct = 41,  // "セーブ" or "ロード"
  kTargetDelete = 42,
  kTargetBack = 43,
};

struct SaveScreenState {
  bool SaveMode = false;  // SaveScreenMode: true saving, false loading
  // The slot files (index slot - 1): whether the file exists; whether the screen counts it as
  // used (in save mode the quick saves 21..40 count as unused); the three captions of each
  // existing file's header (date and time, day, title; Shift-JIS).
  std::array<bool, kSaveScreenSlots> SlotFile{};
  std::array<bool, kSaveScreenSlots> SlotUsed{};
  std::array<std::array<std::string, 3>, kSaveScreenSlots> SlotCaption{};
  int32_t SelectedSlot = 0;
  int32_t HoverTarget = kTargetNone;
  bool DragArmed = false;
  uint32_t LastClickTime = 0;  // ms of the platform clock
  int32_t PendingSlot = 0;     // the slot the overwrite question is about

  Bitmap Background;  // "sl_bg1", as loaded
  Bitmap Parts;       // "sv_parts"
  Bitmap GameScreen;  // the game's picture when the screen opened (restored on close)
  Bitmap Composed;    // the background with the mode's title and button and the slot cells
  Bitmap Blended;     // Composed blended 128/256 over GameScreen: what the screen shows
};

}  // namespace hotaru
