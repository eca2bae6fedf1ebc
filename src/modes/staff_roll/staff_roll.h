// The staff roll (GameMode 3): the command "roll n" runs the roll script "roll%d" in place of the
// executor, one step per idle pass. The script shows pictures, starts music and presents blocks
// of up to 8 lines of text (ＭＳ 明朝, 24 pixels, bold) in a 296x200 panel over the background,
// with one of five appearance and disappearance effects, timed against a clock that starts with
// the roll. A click, or "*end", ends the roll and returns to the caller as "end" does.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;
struct EngineTables;

// The staff roll's game mode and its command "roll".
void RegisterStaffRoll(EngineTables& tables);

// The command roll n: prepares the roll, enters the roll script as a call and sets GameMode 3.
// A full call stack or a missing script refuses the roll (traced) and the story goes on.
void StartRoll(GameState& state, std::string_view argument);
// One idle pass of the roll: its end, a pause, or lines up to the next command.
void RollStep(GameState& state);
// A click in the window while the roll runs.
void EndRollRequest(GameState& state);

}  // namespace hotaru
