// The banners of saving ("セーブしました", 500 ms) and loading ("ロードします", 300 ms): an 800x52
// band at y 214 tinted towards 0x804000 with graded edges, 48-pixel white text with a black shadow
// at (+3, +3), faded in and out in 16 steps on the 20 ms frame clock, then removed.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

constexpr int kBannerY = 214, kBannerHeight = 52;
constexpr uint32_t kBannerTint = 0x804000;  // 0x00BBGGRR
constexpr std::string_view kBannerSaved =
    "\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb5\x82\xbd";  // セーブしました
constexpr std::string_view kBannerLoading =
    "\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7";  // ロードします

// The weight (of 256) of the tint colour in band row 0..51: 160 in rows 8..43, graded towards the
// edges in steps of 20 (0 in the outermost rows).
int BannerTintWeight(int row);
// The band the banner fades to: the screen's band tinted row by row, with the text over it.
void BuildBannerBand(GameState& state, Bitmap& band, std::string_view sjisText);

// Shows the banner on the window over what it shows now, holds it for holdMs, and takes it away.
void ShowBanner(GameState& state, std::string_view sjisText, uint32_t holdMs);

}  // namespace hotaru
