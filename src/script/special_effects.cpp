/*
 * Carries out the built-in effects of the special and shake commands, each running to its end
 * before it returns: the flash and the shakes present their own frames and wait between them, the
 * darkening rewrites both the screen layer and the window, and the completion rate is a count of E
 * flags. A handler registered in the command tables for a number takes the place of the built-in
 * effect for that number.
 */
#include "script/special_effects.h"

#include <vector>

#include "common/number_text.h"
#include "graphics/frame_clock.h"
#include "graphics/layers.h"
#include "platform/platform.h"
#include "script/command_hooks.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "text/text_draw.h"

namespace hotaru {
namespace {

void WaitMs(uint32_t ms) { WaitUntil(ThePlatform().Ticks() + ms); }

// Keeps a copy of the window surface, then alternates a filled frame with that copy seven times at
// 20 ms each, about 280 ms in all, so the window ends as it began.
void WhiteFlash() {
  Platform& platform = ThePlatform();
  Bitmap saved = platform.WindowSurface();
  for (int i = 0; i < 7; ++i) {
    platform.WindowSurface().Fill(0xFFFFFF);
    platform.Present();
    WaitMs(20);
    platform.WindowSurface() = saved;
    platform.Present();
    WaitMs(20);
  }
}

void VerticalShake() {
  Platform& platform = ThePlatform();
  int left = 0, top = 0;
  platform.GetWindowPosition(left, top);
  // d runs 20, 18, ..., 2, which is ten steps of 50 ms; bit 1 of d flips the sign, so 20 gives
  // top-20, 18 gives top+18 and 16 gives top-16.
  for (int d = 20; d >= 2; d -= 2) {
    platform.SetWindowPosition(left, (d & 2) ? top + d : top - d);
    platform.Present();
    WaitMs(50);
  }
  platform.SetWindowPosition(left, top);
}

// Rows 0..a-1 and b..599 of the screen darkened to c/16.
void DarkenBands(GameState& state, std::string_view arg) {
  // "2 a,b,c": each number after one separator byte.
  std::string_view rest = arg.size() > 2 ? arg.substr(2) : std::string_view();
  int32_t a = ParseLenientInt(rest);
  size_t c1 = rest.find(',');
  // A missing comma leaves b, and also c, at 0: with b = 0 no row is skipped, and with c = 0 every
  // byte becomes 0.
  int32_t b = c1 == std::string_view::npos ? 0 : ParseLenientInt(rest.substr(c1 + 1));
  size_t c2 = c1 == std::string_view::npos ? c1 : rest.find(',', c1 + 1);
  int32_t c = c2 == std::string_view::npos ? 0 : ParseLenientInt(rest.substr(c2 + 1));
  Bitmap copy = state.Layers.ScreenSurface;
  for (int y = 0; y < copy.Height; ++y) {
    if (y >= a && y < b) continue;
    uint8_t* row = copy.Row(y);
    // Every byte of the row is scaled, whatever channel it holds: c = 8 halves it and c = 16 keeps
    // it.
    for (int i = 0; i < copy.Stride(); ++i) row[i] = uint8_t((row[i] * c / 16) & 0xFF);
  }
  state.Layers.ScreenSurface = copy;
  ThePlatform().WindowSurface() = copy;
  ThePlatform().Present();
}

}  // namespace

int CompletionPercent(const GameState& state) {
  static const std::pair<int, int> kRanges[] = {{1, 38},    {101, 131}, {201, 250}, {301, 337},
                                                {401, 444}, {501, 521}, {601, 607}};
  // The ranges hold 38 + 31 + 50 + 37 + 44 + 21 + 7 = 228 flags, which is the divisor; the
  // division rounds down, so 114 set flags give 50 and only all 228 give 100.
  int count = 0;
  for (auto [first, last] : kRanges)
    for (int n = first; n <= last; ++n)
      if (state.Vars.Flags[size_t(kFlagBytesE + n / 8)] & (1u << (n % 8))) ++count;
  return count * 100 / 228;
}

void RunSpecialEffect(GameState& state, std::string_view arg) {
  // Effects that belong to a higher layer (the end roll) are registered there.
  const int number = arg.empty() ? -1 : arg[0] - '0';
  // A non-digit first byte falls outside the range and goes straight to the switch.
  if (number >= 0 && number < kSpecialEffects) {
    if (const SpecialEffectHandler handler = state.Tables.Commands.Special[size_t(number)]) {
      handler(state, arg);
      return;
    }
  }
  switch (arg.empty() ? 0 : arg[0]) {
    case '0': WhiteFlash(); break;
    case '1': VerticalShake(); break;
    case '2': DarkenBands(state, arg); break;
    case '3':
    case '4': ApplySepia(state); break;
    case '6': {
      const std::string text = std::to_string(CompletionPercent(state));
      DrawTextRightAligned(ThePlatform().WindowSurface(), state, text, 570, 12, 32, 0xFFFFFF);
      ThePlatform().Present();
      break;
    }
    default: break;
  }
}

void ShakeWindow(GameState& state, std::string_view arg) {
  int32_t mode = ParseLenientInt(arg);
  int32_t amplitude = 20, period = 50;
  std::string_view head = arg.substr(0, 50);
  size_t c1 = head.find(',');
  if (c1 != std::string_view::npos) {
    amplitude = ParseLenientInt(arg.substr(c1 + 1));
    size_t c2 = head.find(',', c1 + 1);
    if (c2 != std::string_view::npos) period = ParseLenientInt(arg.substr(c2 + 1));
  }
  // When the amplitude is zero or negative the loop never runs, and the window is only put back.
  if (period <= 0) period = 50;
  Platform& platform = ThePlatform();
  int left = 0, top = 0;
  platform.GetWindowPosition(left, top);
  StartFrameClock(state);
  for (int32_t d = amplitude; d > 0;) {
    switch (mode) {
      case 0: platform.SetWindowPosition(left, (d & 2) ? top + d : top - d); break;
      case 1: platform.SetWindowPosition((d & 2) ? left + d : left - d, top); break;
      case 2: {
        static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
        static const int kDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
        int dir = state.Random.Next() & 7;
        platform.SetWindowPosition(left + kDx[dir] * d, top + kDy[dir] * d);
        break;
      }
      default: break;
    }
    platform.Present();
    // The amplitude falls by twice what WaitFrame returns; when that is 1 each time, an amplitude
    // of 20 shows ten positions, 20 down to 2. Unknown modes still wait through the same steps.
    d -= 2 * WaitFrame(state, uint32_t(period));
  }
  platform.SetWindowPosition(left, top);
  platform.Present();
}

}  // namespace hotaru
