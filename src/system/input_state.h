// State of the player's input handling: the pointer, the message-window buttons, the yes/no
// prompt, the hidden-window view and the tool bar.
#pragma once

#include <array>
#include <cstdint>

#include "common/bitmap.h"

namespace hotaru {

constexpr int kWindowButtons = 7;
constexpr int kToolbarButtons = 4;
constexpr int kClickDebounceFrames = 10;

// Message-window button numbers (1-based as the hover state counts them).
enum WindowButton : int {
  kButtonNone = 0,
  kButtonSkip = 1,
  kButtonAuto = 2,
  kButtonHide = 3,
  kButtonQuickSave = 4,
  kButtonQuickLoad = 5,
  kButtonBacklog = 6,
  kButtonVoice = 7,
};

// ButtonStates values.
enum : int32_t { kButtonNormal = 0, kButtonLit = 1, kButtonHover = 2 };

// Yes/no prompt kinds.
enum : int32_t {
  kPromptNone = 0,
  kPromptQuickLoad = 1,
  kPromptEndScene = 2,
  kPromptTitle = 3,
  kPromptSaveScreen = 4,
};

struct InputState {
  int32_t PointerX = 0, PointerY = 0;
  // Offset of the game surface in the system's pointer space at the last press; the keyboard
  // moves of the pointer add it back. Our platform warps in game-surface pixels, so it stays 0
  // there, but it is kept as the pointer handling measures it.
  int32_t PointerOffsetX = 0, PointerOffsetY = 0;

  // Yes/no prompt: the band as it was (restored on close) and whether "はい" is highlighted.
  bool PromptYes = false;
  Bitmap PromptSaved;
  Bitmap PromptBand;

  // The screen while the message window is hidden by the player.
  Bitmap HiddenScreen;

  // Skipping that lasts while Shift (or the controller's shoulder) is held.
  bool SkipHeld = false;

  // Tool bar: which buttons can be used, the button under the pointer, the pop-up menu of the
  // quit button (drawn by us on the game surface).
  std::array<bool, kToolbarButtons> ToolbarEnabled{true, true, true, true};
  bool ToolbarCaptionBlue = false;  // the save caption as last drawn
  int32_t ToolbarHover = -1;        // button under the pointer, -1 none
  bool MenuOpen = false;
  int32_t MenuHover = -1;
  Bitmap MenuSaved;
};

}  // namespace hotaru
