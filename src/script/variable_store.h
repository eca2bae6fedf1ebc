// The script's value and flag store. Values are one flat array of 3010 signed 32-bit integers
// (V 0-999, P 1000-1999, S 2000-2999, G 3000-3009); flags are bits in one byte area laid out as
// save files carry it: E (128 bytes), picture-seen (256), a reserved area (256), T (1250),
// F (128). Bit n of an array is bit (n mod 8) of its byte n / 8.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace hotaru {

constexpr int kValueCount = 3010;
constexpr int kValueV = 0, kValueP = 1000, kValueS = 2000, kValueG = 3000;

constexpr int kFlagBytesE = 0;
constexpr int kFlagBytesSeen = 128;
constexpr int kFlagBytesReserved = 384;
constexpr int kFlagBytesT = 640;
constexpr int kFlagBytesF = 1890;
constexpr int kFlagAreaSize = 2018;

enum class FlagSpace { E, F, T, Seen };

// System values with fixed meanings (S + number).
enum SystemValue : int {
  SaveEnable = 0,
  ScreenBrightness = 3,
  IndicatorShown = 4,
  CurrentMusicTrack = 5,
  VoiceVariant = 6,
  NovelDim = 8,
  BacktoPosition = 10,
  ColourEffect = 11,
  MirrorFigure = 12,
  DarkenLevel = 13,
  PhasedBlendPasses = 16,
  LeftFigureX = 20,
  RightFigureX = 21,
  FigureState = 23,
  AutoLevelValue = 26,
  AutoLevelMemory = 27,
  AnimationSkipped = 40,
  IndicatorX = 50,
  IndicatorY = 51,
  ClearCount = 100,
};

struct VariableStore {
  std::array<int32_t, kValueCount> Values{};
  std::array<uint8_t, kFlagAreaSize> Flags{};
  std::array<uint8_t, 1024> SaveTable{};  // the reserved 1024-byte block of save files

  int32_t& S(int n) { return Values[size_t(kValueS + n)]; }
  int32_t S(int n) const { return Values[size_t(kValueS + n)]; }
};

}  // namespace hotaru
