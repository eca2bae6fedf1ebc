// The end roll of the special command ("special 5"): credits read from the definition list
// "endroll" scroll up in a strip at the right of the window, over the background, fading in and
// out at the strip's edges. It runs its own loop inside the command; it has no game mode.
#pragma once

namespace hotaru {

struct GameState;
struct EngineTables;

// Registers the roll as special effect 5.
void RegisterEndRoll(EngineTables& tables);

// Runs the whole roll (its own timed loop); returns when it has passed or the game quits.
// "endroll": the frame period in milliseconds; picture lines ("name,row") up to a "*" line; the
// credit lines up to the next "*" line.
void RunEndRoll(GameState& state);
// The roll of the list already in the auxiliary script buffer.
void PlayEndRoll(GameState& state);

}  // namespace hotaru
