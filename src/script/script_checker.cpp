/*
 * Checks script sources statically. Each source is compiled the way it is stored, the stored bytes
 * are split back into NUL-ended lines, and each line is checked by its first character. Labels are
 * collected, command and assignment lines are checked, blocks are searched for their end, and text
 * lines have their "[?" tags checked. Jumps are kept per file and resolved in a second pass, after
 * every file's labels are known, so jumps between listed scripts work in any order. Finally the
 * problems are sorted by file and line, and adjacent identical ones are dropped.
 */
#include "script/script_checker.h"

#include <algorithm>
#include <map>

#include "common/sjis.h"
#include "script/calculator.h"
#include "script/command_table.h"
#include "script/script_compiler.h"

namespace hotaru {
namespace {

// A jump found on a line. It is resolved after every file has been read.
struct Jump {
  int line = 0;
  std::string script;  // upper-cased; empty for the same file
  std::string label;   // Shift-JIS
};

struct FileInfo {
  std::vector<std::string> lines;        // Shift-JIS
  // emplace keeps the first line for a label, matching the runtime, and a repeat is reported.
  std::map<std::string, int> labels;     // label -> line of its first label line
  std::vector<Jump> jumps;
};

std::string Utf8(std::string_view sjisText) { return sjis::ToUtf8Lossy(sjisText); }

// The first word of a command text, for messages.
std::string_view FirstWord(std::string_view text) {
  // When there is no blank, find returns npos and min keeps the whole text.
  return text.substr(0, std::min(text.size(), text.find(' ')));
}

void Report(const std::vector<std::string>& problems, size_t file, int lineNo,
            std::vector<ScriptCheckProblem>& out) {
  for (const auto& message : problems) out.push_back({file, lineNo, message});
}

// Expressions in the "[?expression]" tags of a text line.
void CheckTextTags(std::string_view line, int lineNo, size_t file,
                   std::vector<ScriptCheckProblem>& out) {
  // Stepping by whole Shift-JIS characters stops a trail byte that equals '[' from being read as a
  // tag. The max with 1 keeps the loop moving when the length is 0.
  for (size_t i = 0; i < line.size(); i += std::max<size_t>(1, sjis::CharLength(line, i))) {
    if (line[i] == '[' && i + 1 < line.size() && line[i + 1] == '?') {
      Report(ExpressionProblems(line.substr(i + 2)), file, lineNo, out);
    }
  }
}

void CheckCommand(std::string_view text, int lineNo, size_t file, FileInfo& info,
                  std::vector<ScriptCheckProblem>& out) {
  const int k = MatchCommand(text);
  // A negative result means no command keyword matched.
  if (k < 0) {
    out.push_back({file, lineNo, "unknown command '" + Utf8(FirstWord(text)) + "'"});
    return;
  }
  // The min keeps substr in range when the text is shorter than the argument offset.
  const std::string_view argument = text.substr(std::min(text.size(), CommandArgumentOffset(k) - 1));
  switch (k) {
    case kCmdGo:
      // The target of go is always a label in the same file.
      info.jumps.push_back({lineNo, {}, std::string(argument)});
      break;
    case kCmdCalc:
      Report(AssignmentProblems(argument), file, lineNo, out);
      break;
    case kCmdCall:
    case kCmdChain: {
      // The target runs to the first blank. Only a "script:label" target is recorded, because a
      // bare name has no label to check. A "$" name is taken from a name slot at run time, so it
      // cannot be resolved here.
      const size_t end = std::min(argument.find(' '), argument.size());
      const std::string_view target = argument.substr(0, end);
      const size_t colon = target.find(':');
      if (colon != std::string_view::npos && !target.starts_with('$')) {
        // The script name is upper-cased to match the keys of byName.
        info.jumps.push_back({lineNo, sjis::UpperCase(target.substr(0, colon)),
                              std::string(target.substr(colon + 1))});
      }
      break;
    }
    case kCmdIf: {
      Report(ConditionProblems(argument), file, lineNo, out);
      const size_t close = argument.find(')');
      if (close == std::string_view::npos) {
        out.push_back({file, lineNo, "if: the condition has no ')'"});
        break;
      }
      // After ')', a '*' or '@' starts a command, which is checked recursively. A '!' starts an
      // assignment, and anything else is a label in the same file. For example, "(F001=1)*go end"
      // records a jump to "end".
      std::string_view rest = argument.substr(close + 1);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      if (rest.empty()) {
        out.push_back({file, lineNo, "if: nothing follows the condition"});
      } else if (rest[0] == '*' || rest[0] == '@') {
        CheckCommand(rest.substr(1), lineNo, file, info, out);
      } else if (rest[0] == '!') {
        Report(AssignmentProblems(rest.substr(1)), file, lineNo, out);
      } else {
        info.jumps.push_back({lineNo, {}, std::string(rest)});
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

std::vector<ScriptCheckProblem> CheckScriptSources(const std::vector<ScriptSourceFile>& files) {
  std::vector<ScriptCheckProblem> out;
  // infos is indexed the same way as files.
  std::vector<FileInfo> infos(files.size());
  std::map<std::string, size_t> byName;  // upper-cased script name -> file

  for (size_t f = 0; f < files.size(); ++f) {
    // emplace keeps the first file for a script name that appears twice.
    byName.emplace(sjis::UpperCase(files[f].scriptName), f);
    FileInfo& info = infos[f];
    const CompiledScript compiled = CompileScriptSource(files[f].source);
    // Each source line becomes exactly one stored line, so the compiler's line numbers match the n
    // + 1 numbering below.
    for (const auto& p : compiled.problems) out.push_back({f, p.line, p.message});

    size_t start = 0;
    // The compiler ends every line with a NUL, so this split keeps every line.
    for (size_t i = 0; i < compiled.bytes.size(); ++i) {
      if (compiled.bytes[i] != 0) continue;
      info.lines.emplace_back(reinterpret_cast<const char*>(compiled.bytes.data()) + start,
                              i - start);
      start = i + 1;
    }

    for (size_t n = 0; n < info.lines.size(); ++n) {
      const std::string& line = info.lines[n];
      const int lineNo = int(n) + 1;
      if (line.empty()) continue;
      switch (line[0]) {
        case ':': {
          // The label is stored as the Shift-JIS text after ':', and lookups match it exactly.
          auto [it, added] = info.labels.emplace(line.substr(1), lineNo);
          if (!added) {
            out.push_back({f, lineNo, "label '" + Utf8(it->first) + "' is already on line " +
                                          std::to_string(it->second) + "; jumps go there"});
          }
          break;
        }
        case '*':
        case '@':
          CheckCommand(std::string_view(line).substr(1), lineNo, f, info, out);
          break;
        case '!':
          Report(AssignmentProblems(std::string_view(line).substr(1)), f, lineNo, out);
          break;
        // These line kinds carry nothing that is checked here.
        case ';':
        case '}':
        case '>':
        case '\\':
        case '~':
        case '+':
        case '=':
          break;
        case '{': {
          bool closed = false;
          if (line.starts_with("{:")) {
            // The name runs to '(' or to the end of the line. When there is no '(', find returns
            // npos, npos - 2 becomes a huge count, and substr takes the rest.
            const std::string name = line.substr(2, line.find('(', 2) - 2);
            // The runtime looks for "}:" + name + NUL anywhere after the head.
            const std::string end = "}:" + name;
            for (size_t m = n + 1; m < info.lines.size() && !closed; ++m) {
              closed = info.lines[m].ends_with(end);
            }
          } else {
            // An unnamed block is closed by any later line that starts with '}', including the end
            // of a named block.
            for (size_t m = n + 1; m < info.lines.size() && !closed; ++m) {
              closed = info.lines[m].starts_with('}');
            }
          }
          if (!closed) out.push_back({f, lineNo, "block '" + Utf8(line) + "' has no end"});
          break;
        }
        default:
          CheckTextTags(line, lineNo, f, out);
          break;
      }
    }
  }

  for (size_t f = 0; f < files.size(); ++f) {
    FileInfo& info = infos[f];
    for (const Jump& jump : info.jumps) {
      // An empty script name means a label in the same file.
      size_t target = f;
      if (!jump.script.empty()) {
        auto it = byName.find(jump.script);
        if (it == byName.end()) continue;  // a script outside the list
        target = it->second;
      }
      const FileInfo& dest = infos[target];
      auto label = dest.labels.find(jump.label);
      if (label == dest.labels.end()) {
        std::string where = jump.script.empty() ? "" : " in " + files[target].scriptName;
        out.push_back({f, jump.line, "label '" + Utf8(jump.label) + "'" + where + " does not exist"});
        continue;
      }
      // The runtime finds the first ":" + label + NUL anywhere: an earlier line ending so
      // takes the jump.
      const std::string shadow = ":" + jump.label;
      for (int m = 0; m + 1 < label->second; ++m) {
        if (dest.lines[size_t(m)].ends_with(shadow)) {
          out.push_back({target, m + 1, "this line ends with ':" + Utf8(jump.label) +
                                            "' and takes the jumps to the label on line " +
                                            std::to_string(label->second)});
          break;
        }
      }
    }
  }

  // stable_sort keeps the messages of one line in the order they were found.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  // Several jumps to one shadowed label each report the same line. unique drops those repeats
  // where they sit next to each other.
  out.erase(std::unique(out.begin(), out.end(),
                        [](const auto& a, const auto& b) {
                          return a.file == b.file && a.line == b.line && a.message == b.message;
                        }),
            out.end());
  return out;
}

}  // namespace hotaru
