// The ending scroll (the command sroll, GameMode 5): the credit lines of the list "sroll" scroll
// up in a 280-pixel column on the left, one pixel every 52 ms, while the ten pictures
// "A003010".."A003100" follow one another on the right every 312 pixels, to music 19. It runs
// whole inside the command. A click ends it only once the game has been cleared (flag E999);
// closing the window always does.
#pragma once

namespace hotaru {

struct GameState;
struct EngineTables;

// The ending scroll's game mode and its command "sroll".
void RegisterEndingScroll(EngineTables& tables);

void RunEndingScroll(GameState& state);
// A click while the scroll runs.
void EndingScrollClick(GameState& state);

}  // namespace hotaru
