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
  std::vector<ScriptProblem> problems;  // characters without a Shift-JIS form, and the like
  bool ok() const { return problems.empty(); }
};

CompiledScript CompileScriptSource(std::string_view utf8Source);
// The UTF-8 source of a script entry; bytes that are not Shift-JIS become '?'.
std::string DecompileScript(ByteView entry);

}  // namespace hotaru
