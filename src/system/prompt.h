// The in-game yes/no prompt: a darkened band across the picture with a question, "はい" and
// "いいえ". "いいえ" starts highlighted; a click on "はい" acts by the prompt's kind.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// Question texts (Shift-JIS).
inline constexpr std::string_view kPromptTextQuickLoad =
    "\x83\x4e\x83\x43\x83\x62\x83\x4e\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
    "\x81\x48";  // クイックロードしますか？
inline constexpr std::string_view kPromptTextEndScene =
    "\x83\x56\x81\x5b\x83\x93\x8a\xd3\x8f\xdc\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7"
    "\x82\xa9\x81\x48";  // シーン鑑賞を終了しますか？
// タイトルへ戻りますか？
inline constexpr std::string_view kPromptTextTitle =
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";

constexpr int kPromptBandY = 150;
constexpr int kPromptBandHeight = 88;
constexpr uint32_t kPromptHighlight = 0x00FFFF;  // yellow
constexpr uint32_t kPromptDim = 0x808080;        // grey

// The darkening factor of band row 0..87 (out of 256): the 16 rows at each edge fade from 255
// in steps of 12, the middle is 63.
int PromptRowFactor(int row);
// Darkens a band of kPromptBandHeight rows in place.
void DarkenPromptBand(Bitmap& band);
// "はい" is under the pointer: 193 < y < 220 and 300 <= x < 370.
bool PromptYesAt(int x, int y);

void ShowPrompt(GameState& state, std::string_view sjisText, int32_t kind);
void PromptHover(GameState& state, int x, int y);
// A click while the prompt is open (right: only closes).
void PromptClick(GameState& state, bool rightButton);

}  // namespace hotaru
