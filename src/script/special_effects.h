// The built-in effects of the "special" and "shake" commands.
#pragma once

#include <string_view>

namespace hotaru {

struct GameState;

// "special N ...": 0 white flash, 1 vertical shake, 2 darkened bands, 3 and 4 sepia, 5 end roll,
// 6 completion rate; other numbers do nothing.
void RunSpecialEffect(GameState& state, std::string_view argument);
// "shake mode[,amplitude[,period]]": shakes the window with falling amplitude and puts it back.
void ShakeWindow(GameState& state, std::string_view argument);

// The completion rate special 6 shows: the percentage of the 228 story event flags set.
int CompletionPercent(const GameState& state);

}  // namespace hotaru
