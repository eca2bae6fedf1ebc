// State of an offered choice: the window list, the novel-layout list and the hot areas.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/bitmap.h"

namespace hotaru {

constexpr int kMaxChoices = 32;
constexpr int kChoiceTextSize = 65;  // 64 bytes and a terminator

// InteractionKind values.
enum : int32_t {
  kInteractionNone = 0,
  kInteractionWindowList = 1,
  kInteractionNovelList = 2,
  kInteractionHotAreas = 4,
  kInteractionTree = 6,
};

struct ChoiceRectangle {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The extra highlight of a "#" hot area: a source rectangle of the highlight sheet and where it
// goes.
struct HotAreaHighlight {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0, DestX = 0, DestY = 0;
};

struct ChoiceState {
  int32_t ChoiceCount = 0;
  std::array<std::array<char, kChoiceTextSize>, kMaxChoices> ChoiceText{};
  std::array<int32_t, kMaxChoices> ChoiceTarget{};
  int32_t ChoiceBlockEnd = 0;
  int32_t HoveredChoice = 0;  // 1-based; 0 none; -1 right after the list is shown
  std::array<ChoiceRectangle, kMaxChoices> ChoiceRect{};
  std::array<bool, kMaxChoices> HotAreaEnabled{};
  std::array<HotAreaHighlight, kMaxChoices> HotAreaExtra{};
  int32_t HotAreaCount = 0;
  std::array<std::string, kMaxChoices> HotAreaKey{};
  std::string CancelLabel;  // at most 64 bytes
  std::string ChoiceSound;  // empty: "SSE01"
  std::string HoverSound;   // empty: none
  Bitmap ListPicture;
  Bitmap SavedScreen;  // ScreenSurface as it was when the choice was offered
};

}  // namespace hotaru
