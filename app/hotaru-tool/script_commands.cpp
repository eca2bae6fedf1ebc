// hotaru-tool script: compile UTF-8 script sources to script entries, decompile entries, and
// check sources for what would misbehave at run time. Each command first makes sure that its
// input is what it expects (a source, an entry) and says what it got otherwise.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "data_kind.h"
#include "script/script_checker.h"
#include "script/script_compiler.h"
#include "text/hot_area_list.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

ByteView AsBytes(std::string_view text) {
  return ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// The definition lists of the game: entries of the script archive read by the special screens
// with their own grammar, not as scripts.
struct DefinitionList {
  const char* name;  // entry name, compared without regard to case
  const char* readBy;
  std::vector<DefinitionProblem> (*check)(std::string_view listText);  // null: not checked yet
};

constexpr DefinitionList kDefinitionLists[] = {
    {"map", "the hot areas of clickmap", CheckHotAreaList},
    {"mapctrl", "the map screen", nullptr},
    {"seltree", "the selection tree", nullptr},
    {"sys_flashbak", "the recollection screen", nullptr},
    {"view", "the gallery viewer", nullptr},
    {"sroll", "the staff roll", nullptr},
    {"endroll", "the end roll", nullptr},
};

const DefinitionList* FindDefinitionList(std::string name) {
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const DefinitionList& list : kDefinitionLists) {
    if (name == list.name) return &list;
  }
  return nullptr;
}

// The source text of a file given as a script source, or a ToolError saying what it is.
std::string ReadSource(const std::string& path) {
  std::string text = ReadInputText(path);
  const DataKind kind = RecogniseData(AsBytes(text));
  if (kind == DataKind::ScriptSource || kind == DataKind::Empty) return text;
  if (kind == DataKind::Unknown && LooksLikeShiftJisText(AsBytes(text)))
    throw ToolError{path + " is not UTF-8 text (Shift-JIS?): script sources are UTF-8"};
  std::string hint;
  if (kind == DataKind::ScriptEntry) hint = "; decompile it first (hotaru-tool script decompile)";
  if (kind == DataKind::ScriptArchive || kind == DataKind::GeneralArchive)
    hint = "; extract its entries first (hotaru-tool mbl extract)";
  throw ToolError{path + " is " + DataKindName(kind) + ", not a script source" + hint};
}

void CompileCommand(const std::string& in, const std::string& out) {
  const CompiledScript compiled = CompileScriptSource(ReadSource(in));
  if (!compiled.ok()) {
    for (const auto& p : compiled.problems) {
      std::fprintf(stderr, "%s:%d: %s\n", in.c_str(), p.line, p.message.c_str());
    }
    throw ToolError{in + ": not compiled (" + CountOf(compiled.problems.size(), "problem") + ")"};
  }
  WriteOutputFile(out, compiled.bytes);
}

void DecompileCommand(const std::string& in, const std::string& out) {
  const Bytes entry = ReadInputFile(in);
  const DataKind kind = RecogniseData(entry);
  if (kind != DataKind::ScriptEntry && kind != DataKind::Empty) {
    std::string hint;
    if (kind == DataKind::ScriptArchive || kind == DataKind::GeneralArchive)
      hint = "; extract an entry first (hotaru-tool mbl extract)";
    throw ToolError{in + " is " + DataKindName(kind) + ", not a script entry" + hint};
  }
  const std::string source = DecompileScript(entry);
  if (out.empty() || out == "-") {
    std::fwrite(source.data(), 1, source.size(), stdout);
  } else {
    WriteOutputFile(out, source);
  }
}

void CheckCommand(const std::vector<std::string>& paths) {
  std::vector<ScriptSourceFile> scripts;
  std::vector<std::string> scriptPaths;
  size_t problems = 0;
  auto report = [&](const std::string& path, int line, const std::string& message) {
    std::printf("%s:%d: %s\n", path.c_str(), line, message.c_str());
    ++problems;
  };
  for (const auto& path : paths) {
    std::string source;
    try {
      source = ReadSource(path);
    } catch (const ToolError& e) {
      std::printf("%s\n", e.message.c_str());  // names the file
      ++problems;
      continue;
    }
    const std::string name = fs::path(path).stem().string();
    if (const DefinitionList* list = FindDefinitionList(name)) {
      if (!list->check) {
        std::printf("%s: the definition list \"%s\" of %s, not a script: not checked\n",
                    path.c_str(), list->name, list->readBy);
        continue;
      }
      // Lines as the game holds them: Shift-JIS, NUL-ended, one per source line.
      const CompiledScript compiled = CompileScriptSource(source);
      for (const auto& p : compiled.problems) report(path, p.line, p.message);
      const std::string_view text(reinterpret_cast<const char*>(compiled.bytes.data()),
                                  compiled.bytes.size());
      for (const DefinitionProblem& p : list->check(text)) report(path, p.line, p.message);
      continue;
    }
    scripts.push_back({name, std::move(source)});
    scriptPaths.push_back(path);
  }
  for (const auto& p : CheckScriptSources(scripts)) {
    report(scriptPaths[p.file], p.line, p.message);
  }
  std::fflush(stdout);
  if (problems > 0) throw ToolError{CountOf(problems, "problem") + " found"};
}

}  // namespace

void AddScriptCommands(CLI::App& app) {
  auto* script = app.add_subcommand("script", "Compile, decompile and check game scripts");
  script->require_subcommand(0, 1);

  // The options live as long as the program: the callbacks run after parsing.
  static struct {
    std::string in, out;
    std::vector<std::string> files;
  } o;

  auto* compile = script->add_subcommand(
      "compile", "UTF-8 source (one script line a text line) to a script entry (Shift-JIS, "
                 "NUL-ended lines)");
  compile->add_option("IN", o.in, "script source")->required();
  compile->add_option("-o,--out", o.out, "script entry to write")->required();
  compile->callback([] { CompileCommand(o.in, o.out); });

  auto* decompile = script->add_subcommand("decompile", "Script entry to its UTF-8 source");
  decompile->add_option("IN", o.in, "script entry (as held in memory, not negated)")->required();
  decompile->add_option("-o,--out", o.out, "source to write (default: standard output)");
  decompile->callback([] { DecompileCommand(o.in, o.out); });

  auto* check = script->add_subcommand(
      "check",
      "Report lines too long, characters without Shift-JIS, unknown commands, jumps to missing "
      "labels and blocks without end; jumps between the files given are checked. Definition "
      "lists (map, mapctrl, seltree, sys_flashbak, view, sroll, endroll: by the file stem) are "
      "checked by their own grammar where it is known (map), else named and passed over");
  check->add_option("FILE", o.files, "script sources (the file stem is the script name)")
      ->required();
  check->callback([] { CheckCommand(o.files); });
}

}  // namespace hotaru::tool
