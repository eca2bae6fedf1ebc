// Script memory: loading scripts by name into the fixed buffers, the call stack, and the scans
// that find labels and blocks. Nothing is indexed: every jump scans the buffer. All scans stop
// at ScriptLength and never read past it.
//
// A loaded script is held so that the executor can copy any line into its 256-byte line buffer:
// every line is at most 255 bytes (longer lines are cut at load, at a character boundary, with a
// trace message naming the script) and the last line is NUL-ended (a NUL is added when missing).
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bytes.h"

namespace hotaru {

struct GameState;

// Modes of FindScript.
constexpr int kLoadMain = 1;  // into ScriptBuffer, and start running it
constexpr int kLoadAux = 2;   // into AuxScriptBuffer (definition lists)

// Results of the failed scans. They are not always beyond the script (0xFFFF is inside scripts
// longer than 64 KiB): compare results with these, not only with ScriptLength.
constexpr int32_t kNoLine = 0xFFFFFF;
constexpr int32_t kNoBlock = 0xFFFF;

constexpr int kMaxLineLength = 255;  // bytes of a script line without its NUL
constexpr size_t kCallArgumentLimit = 100;

// Looks the name up in the data2 archive, then the data archive. Mode 1 loads it as the current
// script (CurrentScriptName, ScriptLength, ScriptPos 0, NeedNextLine and ScriptRunning set,
// PendingText emptied, S010 = 0); mode 2 loads it into the auxiliary buffer (AuxScriptPos 0);
// any other mode only tells whether it exists. False, with nothing changed, when no script
// archive holds the name (or the entry cannot be read).
bool FindScript(GameState& state, std::string_view name, int mode);

// The loading half of FindScript for an entry already read (in-memory form, not negated):
// fills the buffer of the mode as FindScript does. The entry is cut to the buffer.
void InstallScript(GameState& state, std::string_view name, ByteView entry, int mode);

// Clears the text and wait state a newly entered script must not inherit: CharDelay 1,
// PageFastForward, ClickWait, TextWaitTicks, InteractionKind, SaveLoadScreen, TextCursor.
void ResetScriptState(GameState& state);

// The offset just past the first ":" + name + NUL in the script (the line after the label), or
// -1. The ":" need not begin a line.
int32_t FindLabel(const GameState& state, std::string_view name);
// Jumps to the label (ScriptPos, NeedNextLine); false and nothing changed when it is absent.
bool GotoLabel(GameState& state, std::string_view name);

// The first p >= from where a line begins with c (p is 0 or follows a NUL), or kNoLine.
int32_t FindLineStarting(const GameState& state, int32_t from, uint8_t c);
// The first p >= from where the bytes read "}:" + name + NUL; the name is `text` up to its
// first "(". kNoBlock when absent.
int32_t FindNamedBlockEnd(const GameState& state, int32_t from, std::string_view text);
// The first p >= from where the bytes read "{:" + name (a prefix). kNoBlock when absent.
int32_t FindNamedBlockHead(const GameState& state, int32_t from, std::string_view name);
// The first p > from holding c, or from itself.
int32_t FindByte(const GameState& state, int32_t from, uint8_t c);

// A "script[:label]" argument as the commands call and chain read it: at most 100 bytes, ending
// at the first blank or NUL; a ":" ends the name and starts the label.
struct ScriptTarget {
  std::string_view name;
  std::string_view label;
};
ScriptTarget ParseScriptTarget(std::string_view argument);

// Stores the return slot (ScriptPos, CurrentScriptName) in slot CallDepth without counting it.
// False (and a trace message) when all nine slots are in use.
bool WriteReturnSlot(GameState& state);

// The command call: "script[:label]" or "$d" (the script named in name slot d; a non-digit
// gives slot 0). Writes the return slot, loads the script, and only when it was found resets the
// script state, counts the slot and jumps to the label. A full call stack or a missing script
// changes nothing else (CurrentScriptName keeps the caller's name); execution goes on after the
// call line. Returns whether the script was entered.
bool CallScript(GameState& state, std::string_view argument);

// Back to the caller (the command end, and running off the end of a called script): pops the
// return slot, reloads its script and continues at its position. False when the call stack is
// empty (nothing changes).
bool ReturnToCaller(GameState& state);

// The command chain: empties the call stack and replaces the script. A missing script changes
// nothing (the stack included) and execution goes on with the next line. Returns whether the
// script was loaded.
bool ChainScript(GameState& state, std::string_view argument);

}  // namespace hotaru
