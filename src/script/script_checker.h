// Static checks of script sources, for authors: what would misbehave at run time without any
// error message. Each problem names the file (its position in the list) and the source line.
//
// Checked: characters without a Shift-JIS form, lines over 255 bytes, command lines ("*" or "@")
// whose keyword is not a command, jumps (go, if, call and chain with ":label") to labels that do
// not exist in a script of the list, labels shadowed by a ":" + name at the end of an earlier
// line (the runtime takes the first), and blocks ("{" or "{:name") without their end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hotaru {

struct ScriptSourceFile {
  std::string scriptName;  // the name the script is stored under (the file's stem)
  std::string source;      // UTF-8 text
};

struct ScriptCheckProblem {
  size_t file = 0;  // index into the checked list
  int line = 0;     // 1-based
  std::string message;
};

// Problems of every file, in file and line order. Jumps into scripts that are not in the list
// are not checked.
std::vector<ScriptCheckProblem> CheckScriptSources(const std::vector<ScriptSourceFile>& files);

}  // namespace hotaru
