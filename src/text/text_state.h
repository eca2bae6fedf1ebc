// Message window, page and backlog state.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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

  // Backlog: lines 0..BacklogCount-1 complete, line BacklogCount being written.
  std::array<uint8_t, (kBacklogLines + 1) * kBacklogLineSize> Backlog{};
  int32_t BacklogCount = 0;
  int32_t BacklogWritePos = 0;
  bool BacklogOpen = false;
  int32_t BacklogScroll = 0;
};

}  // namespace hotaru
