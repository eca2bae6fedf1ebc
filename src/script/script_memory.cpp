/*
 * Keeps the running script in fixed buffers and moves through it. Scripts are found in the
 * archives and copied line by line into the main or auxiliary buffer. The main buffer is then
 * searched byte by byte for labels, block heads and ends, line starts and single bytes. A call
 * saves the current name and position in a call-stack slot before loading the callee. A return
 * reloads the caller by name and then restores the position, and a chain clears the stack. Every
 * search is bounded by HeldLength.
 */
#include "script/script_memory.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/sjis.h"
#include "common/trace.h"
#include "resources/archive.h"
#include "resources/archive_lookup.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

using Buffer = std::array<uint8_t, kScriptBufferSize>;

// When there is no NUL, find returns npos and min keeps the whole text.
std::string_view UpToNul(std::string_view text) {
  return text.substr(0, std::min(text.size(), text.find('\0')));
}

std::string StoredName(std::string_view name) {
  name = UpToNul(name);
  // The name is cut to kScriptNameSize - 1 bytes.
  return std::string(name.substr(0, std::min(name.size(), size_t(kScriptNameSize - 1))));
}

// The longest prefix of a line of at most `limit` bytes that does not split a two-byte
// character.
size_t CharacterBoundary(const uint8_t* line, size_t length, size_t limit) {
  size_t pos = 0;
  while (pos < length) {
    // A lead byte takes two bytes. With limit 255 and a lead byte at 254, pos + 2 is 256, which
    // exceeds 255, so the cut is at 254. The min covers a lead byte at the very end, where pos can
    // pass length by one.
    const size_t step = sjis::IsLeadByte(line[pos]) ? 2 : 1;
    if (pos + step > limit) break;
    pos += step;
  }
  return std::min(pos, length);
}

// Copies the script text into the buffer line by line, cutting long lines and ending the last
// line with a NUL. Returns the length held.
int32_t CopyScriptText(GameState& state, std::string_view name, Buffer& buffer, ByteView entry) {
  size_t out = 0;
  size_t in = 0;
  int lineNumber = 0;
  // Copying ends when the entry or the buffer runs out. Lines that do not fit are dropped.
  while (in < entry.size() && out < buffer.size()) {
    const uint8_t* line = entry.data() + in;
    const uint8_t* nul =
        static_cast<const uint8_t*>(std::memchr(line, 0, entry.size() - in));
    // A last line without a NUL runs to the end of the entry.
    const size_t length = nul ? size_t(nul - line) : entry.size() - in;
    ++lineNumber;
    size_t keep = length;
    if (length > size_t(kMaxLineLength)) {
      keep = CharacterBoundary(line, length, kMaxLineLength);
      Trace(state.Services.Trace, 3,
            "script " + std::string(name) + ": line " + std::to_string(lineNumber) +
                " is longer than 255 bytes; cut");
    }
    if (keep > buffer.size() - out - 1) {  // the buffer is full: keep room for the NUL
      keep = CharacterBoundary(line, keep, buffer.size() - out - 1);
    }
    std::memcpy(buffer.data() + out, line, keep);
    // Every stored line gets its NUL, including a last line that had none in the entry.
    buffer[out + keep] = 0;
    out += keep + 1;
    in += length + 1;
  }
  // The rest of the buffer is zeroed, so no byte of an earlier script is left after the held
  // length.
  std::fill(buffer.begin() + ptrdiff_t(out), buffer.end(), uint8_t(0));
  return int32_t(out);
}

// The script's length as far as the buffer goes (a length restored from elsewhere is not
// trusted to fit).
int32_t HeldLength(const ScriptState& script) {
  return std::clamp(script.ScriptLength, 0, kScriptBufferSize);
}

// The first p >= from where the script holds `pattern`, or -1.
int32_t FindPattern(const ScriptState& script, int32_t from, std::string_view pattern) {
  from = std::max(from, 0);
  // This uses int64 so that a pattern longer than the held length gives a negative last instead of
  // an unsigned wrap.
  const int64_t last = int64_t(HeldLength(script)) - int64_t(pattern.size());
  if (pattern.empty() || from > last) return -1;
  const uint8_t* base = script.ScriptBuffer.data();
  for (int32_t p = from; p <= last;) {
    // memchr finds the next candidate first byte, and memcmp checks the whole pattern. The range
    // stops at last so a full match always fits.
    const void* hit = std::memchr(base + p, uint8_t(pattern[0]), size_t(last - p + 1));
    if (!hit) return -1;
    p = int32_t(static_cast<const uint8_t*>(hit) - base);
    if (std::memcmp(base + p, pattern.data(), pattern.size()) == 0) return p;
    ++p;
  }
  return -1;
}

}  // namespace

void InstallScript(GameState& state, std::string_view name, ByteView entry, int mode) {
  ScriptState& script = state.Script;
  name = UpToNul(name);
  // An auxiliary load replaces only the auxiliary buffer and its position. The main script state
  // is untouched.
  if (mode == kLoadAux) {
    script.AuxScriptLength = CopyScriptText(state, name, script.AuxScriptBuffer, entry);
    script.AuxScriptPos = 0;
  } else {
    // A main load restarts at position 0, clears pending text, marks the script running, asks for
    // a fresh line and zeroes S(BacktoPosition).
    script.ScriptLength = CopyScriptText(state, name, script.ScriptBuffer, entry);
    script.CurrentScriptName = StoredName(name);
    script.PendingText.clear();
    script.PendingPos = 0;
    script.ScriptPos = 0;
    script.NeedNextLine = true;
    script.ScriptRunning = true;
    state.Vars.S(BacktoPosition) = 0;
  }
  TraceEvent(state.Services.Trace, "script", {{"name", sjis::ToUtf8Lossy(name)}, {"mode", mode}});
}

bool FindScript(GameState& state, std::string_view name, int mode) {
  name = UpToNul(name);
  const auto where = FindScriptEntry(state.Archives, name);
  if (!where) return false;
  // Any other mode only reports whether the entry exists, without reading it. ChainScript relies
  // on this for its first lookup.
  if (mode != kLoadMain && mode != kLoadAux) return true;
  const auto bytes = ReadEntry(state.Archives[where->archive], where->entry);
  if (!bytes) {
    Trace(state.Services.Trace, 3, "script " + std::string(name) + ": entry unreadable");
    return false;
  }
  InstallScript(state, name, *bytes, mode);
  return true;
}

void ResetScriptState(GameState& state) {
  state.Script.CharDelay = 1;
  state.Script.PageFastForward = false;
  state.ClickWait = 0;
  state.TextWaitTicks = 0;
  state.InteractionKind = 0;
  state.SaveLoadScreen = 0;
  state.Text.TextCursor = {};
}

int32_t FindLabel(const GameState& state, std::string_view name) {
  // The pattern is ":" + name + NUL, so only a line ending in it matches. The result is the
  // position just after the NUL, which is the start of the next line. For ":end" at 100, the
  // pattern is 5 bytes and the result is 105.
  std::string pattern(1, ':');
  pattern.append(UpToNul(name));
  pattern.push_back('\0');
  const int32_t at = FindPattern(state.Script, 0, pattern);
  return at < 0 ? -1 : at + int32_t(pattern.size());
}

bool GotoLabel(GameState& state, std::string_view name) {
  const int32_t at = FindLabel(state, name);
  if (at < 0) return false;
  state.Script.ScriptPos = at;
  // NeedNextLine makes the next step read the line at the new position.
  state.Script.NeedNextLine = true;
  return true;
}

int32_t FindLineStarting(const GameState& state, int32_t from, uint8_t c) {
  const ScriptState& script = state.Script;
  const int32_t length = HeldLength(script);
  for (int32_t p = std::max(from, 0); p < length; ++p) {
    // A byte counts only at a line start, meaning position 0 or right after a NUL.
    if (script.ScriptBuffer[size_t(p)] == c && (p == 0 || script.ScriptBuffer[size_t(p - 1)] == 0))
      return p;
  }
  return kNoLine;
}

int32_t FindNamedBlockEnd(const GameState& state, int32_t from, std::string_view text) {
  text = UpToNul(text);
  std::string pattern = "}:";
  // The name is cut at '(' as in a "{:name(...)" head. The NUL means the pattern matches only
  // where a line ends with it.
  pattern.append(text.substr(0, std::min(text.size(), text.find('('))));
  pattern.push_back('\0');
  const int32_t at = FindPattern(state.Script, from, pattern);
  return at < 0 ? kNoBlock : at;
}

int32_t FindNamedBlockHead(const GameState& state, int32_t from, std::string_view name) {
  std::string pattern = "{:";
  // This pattern has no NUL, so it also matches where the line continues after the name, such as
  // with an argument list.
  pattern.append(UpToNul(name));
  const int32_t at = FindPattern(state.Script, from, pattern);
  return at < 0 ? kNoBlock : at;
}

int32_t FindByte(const GameState& state, int32_t from, uint8_t c) {
  const ScriptState& script = state.Script;
  const int32_t length = HeldLength(script);
  // The search starts after from. When no later byte matches, the result is from itself.
  for (int64_t p = std::max(int64_t(from) + 1, int64_t(0)); p < length; ++p) {
    if (script.ScriptBuffer[size_t(p)] == c) return int32_t(p);
  }
  return from;
}

ScriptTarget ParseScriptTarget(std::string_view argument) {
  // The argument is cut at kCallArgumentLimit and then at a blank or NUL. "main:start" gives the
  // name "main" and the label "start". Without a colon, the label is empty.
  argument = argument.substr(0, std::min(argument.size(), kCallArgumentLimit));
  const size_t end = std::min(argument.find(' '), argument.find('\0'));
  argument = argument.substr(0, std::min(end, argument.size()));
  const size_t colon = argument.find(':');
  if (colon == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, colon), argument.substr(colon + 1)};
}

bool WriteReturnSlot(GameState& state) {
  ScriptState& script = state.Script;
  // The return slot is written at the current depth. CallScript raises the depth only after the
  // callee loads, so after a failed load the slot is simply overwritten by the next call.
  if (script.CallDepth < 0 || script.CallDepth >= kCallStackSlots) {
    Trace(state.Services.Trace, 3, "call stack full (9 calls): " + script.CurrentScriptName);
    return false;
  }
  CallSlot& slot = script.CallStack[size_t(script.CallDepth)];
  slot.Name = script.CurrentScriptName;
  slot.Position = script.ScriptPos;
  return true;
}

bool CallScript(GameState& state, std::string_view argument) {
  const ScriptTarget target = ParseScriptTarget(argument);
  if (!WriteReturnSlot(state)) return false;
  std::string name(target.name);
  if (!name.empty() && name[0] == '$') {
    // A digit after "$" picks the name slot, and anything else picks slot 0. The name is read up
    // to a NUL within the slot.
    const int slot = name.size() >= 2 && name[1] >= '0' && name[1] <= '9' ? name[1] - '0' : 0;
    const auto& entry = state.NameSlots[size_t(slot)];
    name.assign(entry.data(), strnlen(entry.data(), entry.size()));
  }
  if (!FindScript(state, name, kLoadMain)) {
    Trace(state.Services.Trace, 3, "call: no script " + name);
    return false;
  }
  // The slot already holds the caller's name and position. Loading has replaced both, so the depth
  // is raised only now.
  ResetScriptState(state);
  ++state.Script.CallDepth;
  // When the label is not found, the callee runs from its start.
  if (!target.label.empty()) GotoLabel(state, target.label);
  return true;
}

bool ReturnToCaller(GameState& state) {
  ScriptState& script = state.Script;
  if (script.CallDepth <= 0) return false;
  --script.CallDepth;
  // Loading resets ScriptPos to 0, so the saved position is restored after FindScript.
  const CallSlot slot = script.CallStack[size_t(script.CallDepth)];
  if (!FindScript(state, slot.Name, kLoadMain)) {
    // The caller's script is gone (the indexes were reloaded): finish this one instead, which
    // returns on to the next caller.
    Trace(state.Services.Trace, 3, "return: no script " + slot.Name);
    script.ScriptPos = script.ScriptLength;
    script.NeedNextLine = true;
    return true;
  }
  script.CurrentScriptName = slot.Name;
  script.ScriptPos = slot.Position;
  script.NeedNextLine = true;
  return true;
}

bool ChainScript(GameState& state, std::string_view argument) {
  const ScriptTarget target = ParseScriptTarget(argument);
  // Mode 0 only checks that the entry exists, so a missing target leaves the current script and
  // its call stack untouched.
  if (!FindScript(state, target.name, 0)) {
    Trace(state.Services.Trace, 3, "chain: no script " + std::string(target.name));
    return false;
  }
  // A chain drops every pending return before loading the new script.
  state.Script.CallDepth = 0;
  state.Script.CurrentScriptName = StoredName(target.name);
  ResetScriptState(state);
  if (!FindScript(state, target.name, kLoadMain)) return false;
  if (!target.label.empty()) GotoLabel(state, target.label);
  return true;
}

}  // namespace hotaru
