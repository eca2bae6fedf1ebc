// Script sources: the game's scripts are kept as UTF-8 text, one script line per text line (an
// empty text line is the empty script line). Compiling makes the stored form: Shift-JIS, every
// line NUL-ended. Decompiling reverses it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace hotaru {

struct ScriptProblem {
  int line = 0;  // 1-based line of the source
  std::string message;
};

struct CompiledScript {
  Bytes bytes;  // the script entry as held in memory (not negated)
  // Characters without a Shift-JIS form (each one; it is stored as '?'), bytes that are not
  // UTF-8, and lines longer than the 255 bytes a script line may have (stored as they are; the
  // runtime cuts them).
  std::vector<ScriptProblem> problems;
  bool ok() const { return problems.empty(); }
};

CompiledScript CompileScriptSource(std::string_view utf8Source);
// The UTF-8 source of a script entry; bytes that are not Shift-JIS become '?'. Compiling the
// source of a compiled entry gives back the same bytes (a line ending with CR is written with
// one CR more, as compiling drops one).
std::string DecompileScript(ByteView entry);

// The lines of a source as the compiler reads them: a leading byte-order mark is dropped, lines
// end at "\n" (a "\r" before it is dropped), and a last line without "\n" is a line.
std::vector<std::string_view> SourceLines(std::string_view utf8Source);

}  // namespace hotaru
