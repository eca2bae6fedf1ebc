/*
 * Reads the list in the auxiliary script buffer as NUL-ended lines, through a position that the
 * caller keeps. The helpers skip blank lines, find a section by its case-insensitive label line,
 * and convert numbers strictly, reporting a failure in a message box.
 */
#include "script/definition_list.h"

#include <algorithm>

#include "common/number_text.h"
#include "common/sjis.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "shell/message_box.h"

namespace hotaru {

bool LoadDefinition(GameState& state, std::string_view name) {
  return FindScript(state, name, kLoadAux);
}

std::string_view DefinitionListText(const GameState& state) {
  const ScriptState& script = state.Script;
  // The stored length is clamped into 0..kScriptBufferSize before it sizes the view.
  const int32_t length = std::clamp(script.AuxScriptLength, 0, kScriptBufferSize);
  return {reinterpret_cast<const char*>(script.AuxScriptBuffer.data()), size_t(length)};
}

bool DefLinesLeft(const GameState& state, int32_t pos) {
  return pos >= 0 && pos < state.Script.AuxScriptLength;
}

std::string ReadDefLine(const GameState& state, int32_t& pos) {
  const ScriptState& script = state.Script;
  const int32_t length = std::clamp(script.AuxScriptLength, 0, kScriptBufferSize);
  if (pos < 0) pos = 0;
  if (pos >= length) {
    pos = length;
    return {};
  }
  const char* begin = reinterpret_cast<const char*>(script.AuxScriptBuffer.data());
  const char* end = std::find(begin + pos, begin + length, '\0');
  std::string line(begin + pos, end);
  // pos moves one past the NUL but never beyond the length. With AB, NUL, C and length 4, reading
  // from 0 gives AB and pos 3, then C and pos 4.
  pos = std::min(int32_t(end - begin) + 1, length);
  return line;
}

std::string ReadDefDataLine(const GameState& state, int32_t& pos) {
  while (DefLinesLeft(state, pos)) {
    std::string line = ReadDefLine(state, pos);
    if (!line.empty()) return line;
  }
  return {};
}

std::optional<int32_t> FindDefSection(const GameState& state, std::string_view label) {
  const std::string wanted = sjis::UpperCase(label);
  int32_t pos = 0;
  while (DefLinesLeft(state, pos)) {
    // The whole line must equal the label after both are upper-cased; the first match wins.
    if (sjis::UpperCase(ReadDefLine(state, pos)) == wanted) return pos;
  }
  return std::nullopt;
}

std::optional<int32_t> StrictInt(GameState& state, std::string_view text) {
  if (auto value = ParseStrictInt(text)) return value;
  std::string message(1, '\'');
  message += sjis::ToUtf8Lossy(text);
  message += "' is not a valid integer value";
  ShowMessageBox(state, "Error!", message, MessageBoxButtons::Ok, MessageBoxIcon::Stop);
  return std::nullopt;
}

}  // namespace hotaru
