/*
 * Shows a temporary banner over a horizontal band of the window. ShowBanner captures that band
 * from the window surface and builds a tinted copy with text through BuildBannerBand. It then
 * cross-fades from the captured band to the tinted one over kFadeSteps steps, holds it, fades
 * back, and finally copies the captured pixels back. The fades are paced by the frame clock: the
 * count WaitFrame returns is added to the step, so a count above one skips steps rather than
 * slowing the fade. Only the window surface is drawn on.
 */
#include "system/save_banner.h"

#include <algorithm>
#include <array>

#include "graphics/frame_clock.h"
#include "graphics/glyphs.h"
#include "graphics/kernels.h"
#include "graphics/surface_ops.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// At the last step the weight is 16 * 16 = 256, the whole tinted band.
constexpr int kFadeSteps = 16, kFadeStep = 16;  // 16 steps of 16/256
constexpr uint32_t kFramePeriodMs = 20;
constexpr int kTextY = 3, kShadowOffset = 3;
constexpr TextStyle kBannerText{kFaceGothic, false, -48, true};

// weight is the tinted band's share out of 256, passed to CrossFade. The same frame bitmap is
// reused for every step.
void ShowBand(const Bitmap& tinted, const Bitmap& original, int weight, Bitmap& frame) {
  CrossFade(tinted, original, weight, frame);
  Platform& platform = ThePlatform();
  CopyRect(platform.WindowSurface(), 0, kBannerY, frame, 0, 0, frame.Width, frame.Height);
  platform.Present();
}

}  // namespace

// Example: row 0 gives 0 and row 3 gives 60. Rows 8..43 give 160. Row 47 is 4 rows from the far
// edge (51 - 47), so it gives 80, and row 51 gives 0.
int BannerTintWeight(int row) {
  const int fromEdge = std::min(row, kBannerHeight - 1 - row);
  return std::clamp(fromEdge, 0, 8) * 20;
}

void BuildBannerBand(GameState& state, Bitmap& band, std::string_view sjisText) {
  // One row of the tint colour, three bytes per pixel, taking bits 16..23, 8..15 and 0..7 of
  // kBannerTint in that order.
  std::array<uint8_t, kScreenWidth * 3> colour{};
  for (size_t i = 0; i < colour.size(); i += 3) {
    colour[i] = uint8_t(kBannerTint >> 16);
    colour[i + 1] = uint8_t(kBannerTint >> 8);
    colour[i + 2] = uint8_t(kBannerTint);
  }
  // Each row is blended in place at that row's weight. Rows past kBannerHeight and pixels past
  // kScreenWidth are left as they are.
  for (int r = 0; r < band.Height && r < kBannerHeight; ++r)
    CrossFadeRow(colour.data(), band.Row(r), band.Row(r),
                 size_t(std::min(band.Width, kScreenWidth)) * 3, BannerTintWeight(r));
  // The shadow is drawn first, offset by kShadowOffset, so the white text lands over it.
  const int x = (kScreenWidth - MeasureText(state, sjisText, kBannerText)) / 2;
  DrawText(state, band, x + kShadowOffset, kTextY + kShadowOffset, sjisText, kBannerText, 0x000000);
  DrawText(state, band, x, kTextY, sjisText, kBannerText, 0xFFFFFF);
}

void ShowBanner(GameState& state, std::string_view sjisText, uint32_t holdMs) {
  Platform& platform = ThePlatform();
  Bitmap original(kScreenWidth, kBannerHeight);
  CopyRect(original, 0, 0, platform.WindowSurface(), 0, kBannerY, kScreenWidth, kBannerHeight);
  Bitmap tinted = original;
  BuildBannerBand(state, tinted, sjisText);
  Bitmap frame;

  StartFrameClock(state);
  // The loop ends once step reaches kFadeSteps, and min keeps the final weight at exactly 256.
  for (int step = 0; step < kFadeSteps;) {
    step = std::min(kFadeSteps, step + WaitFrame(state, kFramePeriodMs));
    ShowBand(tinted, original, step * kFadeStep, frame);
  }
  WaitUntil(platform.Ticks() + holdMs);
  StartFrameClock(state);
  for (int step = kFadeSteps; step > 0;) {
    step = std::max(0, step - WaitFrame(state, kFramePeriodMs));
    ShowBand(tinted, original, step * kFadeStep, frame);
  }
  // The captured pixels are copied back after the fade-out, so the window is left with the pixels
  // it had before the banner.
  CopyRect(platform.WindowSurface(), 0, kBannerY, original, 0, 0, kScreenWidth, kBannerHeight);
  platform.Present();
}

}  // namespace hotaru
