// Choices: the block of "{" lines after the commands select (a list in a window in the middle of
// the screen, or lines of the page in the novel layout), clickmap (hot areas of the screen from
// the definition list "map") and switch (a branch taken without asking).
//
// A block: each "{" line is a choice ("{(condition)text" counts only when the condition holds,
// "{$n" shows name slot n), followed by its branch; the block ends at the next "}" line. Named
// blocks for switch use "{:name[(condition)]" case lines and an end line "}:name".
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bitmap.h"

namespace hotaru {

struct GameState;

// Window list geometry.
constexpr int kListX = 189, kListTop = 130, kListColumnWidth = 420;
constexpr int kListLinePitch = 30, kListFirstLineY = kListTop + 18;
constexpr uint32_t kChoiceWhite = 0xFFFFFF, kChoiceRed = 0x0000FF, kChoiceSilver = 0xC0C0C0;
constexpr int kChoiceTextPoints = 18;  // text 24 pixels high
inline constexpr std::string_view kDefaultChoiceSound = "SSE01";

// The line (0-based) of the window list under a point, -1 outside: 190 <= x <= 608 and
// 148 < y < 148 + 30 x count.
int WindowListLineAt(int x, int y, int count);
// Where the keyboard puts the pointer for a list line.
int WindowListPointerY(int line);
// The line the Up / Down keys go to from the hovered choice (1-based, 0 or -1 for none).
int ChoiceLineUp(int hovered, int count);
int ChoiceLineDown(int hovered, int count);

// Reads the block at ScriptPos into ChoiceText / ChoiceTarget / ChoiceBlockEnd. For hot areas a
// false condition keeps the line (its area disabled) so that numbers stay matched.
void ParseChoiceBlock(GameState& state, bool hotAreas);

// The command select: stops skip and auto, parses the block, shows the list, waits for a pick.
void OfferChoice(GameState& state);
// The command clickmap "name[,cancel label]".
void OfferHotAreas(GameState& state, std::string_view argument);
// The command switch "[name]": continues at the first case that holds, else at the block's end.
void SwitchTo(GameState& state, std::string_view name);

// Hover test of the open choice at a game-surface point; redraws only on change.
void HoverChoice(GameState& state, int x, int y);
// A left click (button 0) or a right click (1) in a hot-area choice; false when nothing happened.
bool PickChoice(GameState& state, int button);
// Moves the system pointer to the previous / next line of the window list.
void MoveChoicePointer(GameState& state, bool up);
// Puts the screen back as it was before the window list and drops the list picture.
void CloseWindowChoice(GameState& state);

}  // namespace hotaru
