// hotaru-tool script: compile UTF-8 script sources to script entries, decompile entries, and
// check sources for what would misbehave at run time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands.h"
#include "script/script_checker.h"
#include "script/script_compiler.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError{"cannot open " + path};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError{"cannot read " + path};
  return text;
}

void WriteOut(const std::string& path, const void* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) throw ToolError{"cannot write " + path};
  out.write(static_cast<const char*>(data), std::streamsize(size));
  if (!out) throw ToolError{"cannot write " + path};
}

void CompileCommand(const std::string& in, const std::string& out) {
  const CompiledScript compiled = CompileScriptSource(ReadText(in));
  if (!compiled.ok()) {
    for (const auto& p : compiled.problems) {
      std::fprintf(stderr, "%s:%d: %s\n", in.c_str(), p.line, p.message.c_str());
    }
    throw ToolError{in + ": not compiled (" + std::to_string(compiled.problems.size()) +
                    " problems)"};
  }
  WriteOut(out, compiled.bytes.data(), compiled.bytes.size());
}

void DecompileCommand(const std::string& in, const std::string& out) {
  const std::string entry = ReadText(in);
  const std::string source = DecompileScript(
      ByteView(reinterpret_cast<const uint8_t*>(entry.data()), entry.size()));
  if (out.empty() || out == "-") {
    std::fwrite(source.data(), 1, source.size(), stdout);
  } else {
    WriteOut(out, source.data(), source.size());
  }
}

void CheckCommand(const std::vector<std::string>& paths) {
  std::vector<ScriptSourceFile> files;
  for (const auto& path : paths) {
    files.push_back({fs::path(path).stem().string(), ReadText(path)});
  }
  const auto problems = CheckScriptSources(files);
  for (const auto& p : problems) {
    std::printf("%s:%d: %s\n", paths[p.file].c_str(), p.line, p.message.c_str());
  }
  std::fflush(stdout);
  if (!problems.empty()) {
    throw ToolError{std::to_string(problems.size()) + " problem" +
                    (problems.size() == 1 ? "" : "s") + " found"};
  }
}

}  // namespace

void AddScriptCommands(CLI::App& app) {
  auto* script = app.add_subcommand("script", "Compile, decompile and check game scripts");
  script->require_subcommand(1);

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
      "check", "Report lines too long, characters without Shift-JIS, unknown commands, jumps to "
               "missing labels and blocks without end; jumps between the files given are checked");
  check->add_option("FILE", o.files, "script sources (the file stem is the script name)")
      ->required();
  check->callback([] { CheckCommand(o.files); });
}

}  // namespace hotaru::tool
