/*
 * Plays the end roll. The definition list "endroll" is loaded. Its first line gives the frame
 * period, the lines up to the first "*" are counted as pictures, and the lines up to the next "*"
 * become the credits. The credits are drawn once into a tall bitmap below a blank lead-in. A loop
 * then moves two rows down that bitmap each period, redrawing the background on the left of the
 * window and a faded strip of credits on the right. EffectBusy is held during the loop and
 * restored to its earlier value afterwards.
 */
#include "modes/end_roll/end_roll.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/glyph_cache.h"
#include "graphics/glyphs.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "script/command_hooks.h"
#include "script/definition_list.h"
#include "shell/game_state.h"

namespace hotaru {

namespace {

constexpr int kCreditWidth = 320;
constexpr int kLinePitch = 32;
constexpr int kLeadIn = 600;  // blank rows above the first line: the roll starts empty
// The strip covers window columns 544 to 799. kStripSource is both the x at which credits are
// drawn in the roll and the column the strip copies from, so the strip shows roll columns 64 to
// 319.
constexpr int kStripX = 544, kStripWidth = 256, kStripSource = 64;
// Non-black pixels within this many rows of the strip's top or bottom edge are dimmed.
constexpr int kFadeRows = 128;

}  // namespace

void RegisterEndRoll(EngineTables& tables) {
  RegisterSpecialEffect(tables.Commands, 5,
                        [](GameState& state, std::string_view) { RunEndRoll(state); });
}

void RunEndRoll(GameState& state) {
  if (!LoadDefinition(state, "endroll")) {
    TraceEvent(state.Services.Trace, "endroll", {{"missing", "endroll"}});
    return;
  }
  PlayEndRoll(state);
}

void PlayEndRoll(GameState& state) {
  int32_t pos = 0;
  const std::string first = ReadDefLine(state, pos);
  int period = 0;
  // A non-numeric first line leaves period at 0, which the clamp turns into 1 ms. Values over 1000
  // become 1000.
  std::from_chars(first.data(), first.data() + first.size(), period);
  period = std::clamp(period, 1, 1000);
  int pictures = 0;
  // Picture lines are only counted, for the trace.
  while (DefLinesLeft(state, pos)) {
    const std::string line = ReadDefLine(state, pos);
    if (!line.empty() && line[0] == '*') break;
    ++pictures;
  }
  std::vector<std::string> credits;
  while (DefLinesLeft(state, pos)) {
    std::string line = ReadDefLine(state, pos);
    if (!line.empty() && line[0] == '*') break;
    credits.push_back(std::move(line));
  }
  const int lines = int(credits.size());
  TraceEvent(state.Services.Trace, "endroll",
             {{"period", period}, {"pictures", pictures}, {"lines", lines}});

  // The credits, white on black without smoothing. The lines start where the visible part of
  // the bitmap starts, and the bitmap holds the last line whole.
  Bitmap roll(kCreditWidth, lines * kLinePitch + kLeadIn);
  const TextStyle style{kFaceMincho, false, 30, false};
  for (int i = 0; i < lines; ++i)
    DrawText(state, roll, kStripSource, kLeadIn + kLinePitch * i, credits[size_t(i)], style,
             0xFFFFFF);

  Platform& platform = ThePlatform();
  Bitmap& window = platform.WindowSurface();
  Bitmap strip(kStripWidth, kScreenHeight);
  const bool wasBusy = state.EffectBusy;
  state.EffectBusy = true;
  // The roll moves two rows per frame. With 10 credit lines the loop runs (10 x 32 + 600) / 2 =
  // 460 frames.
  for (int y = 0; y < lines * kLinePitch + kLeadIn; y += 2) {
    if (state.QuitRequested || platform.TerminateRequested()) break;
    // The deadline is taken before drawing, so drawing time counts toward the period.
    const uint32_t deadline = platform.Ticks() + uint32_t(period);
    CopyRect(window, 0, 0, state.Layers.BgSurface, 0, 0, kStripX, kScreenHeight);
    strip.Fill(0);
    CopyRect(strip, 0, 0, roll, kStripSource, y, kStripWidth, kScreenHeight);
    for (int r = 0; r < kFadeRows; ++r) {
      // grey = 2r ramps from 0 at the edge to 254 at row 127. It is applied to row r and its
      // mirror row 479 - r, so the text darkens toward both edges.
      const uint8_t grey = uint8_t(2 * r);
      for (int row : {r, 479 - r}) {
        uint8_t* p = strip.Row(row);
        for (int x = 0; x < kStripWidth; ++x, p += 3)
          if (p[0] | p[1] | p[2]) p[0] = p[1] = p[2] = grey;
      }
    }
    CopyRect(window, kStripX, 0, strip, 0, 0, kStripWidth, kScreenHeight);
    platform.Present();
    WaitUntil(deadline);
  }
  // The earlier value is restored rather than false, so an enclosing effect stays busy.
  state.EffectBusy = wasBusy;
}

}  // namespace hotaru
