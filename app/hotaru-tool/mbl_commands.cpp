// hotaru-tool mbl: list, extract and pack the game's archives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands.h"
#include "common/sjis.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "script/script_compiler.h"

namespace hotaru::tool {
namespace {

namespace fs = std::filesystem;

struct LayoutChoice {
  bool script = false;
  bool general = false;
};

bool UseScriptLayout(const LayoutChoice& choice, const std::string& path) {
  if (choice.script) return true;
  if (choice.general) return false;
  return IsScriptArchiveFileName(path);
}

void AddLayoutFlags(CLI::App* cmd, LayoutChoice& choice) {
  auto* script = cmd->add_flag("--script", choice.script,
                               "script layout (no name-width field, 16-byte names, data negated)");
  auto* general = cmd->add_flag("--general", choice.general, "general layout");
  script->excludes(general);
}

// Names are Shift-JIS inside archives and UTF-8 on the command line and in file names.
std::string ShownName(const std::string& sjisName) {
  return sjis::ToUtf8Lossy(sjisName);
}

ParsedArchiveIndex OpenArchive(const std::string& path, bool scriptLayout) {
  ParsedArchiveIndex parsed = ReadArchiveTable(path, scriptLayout);
  if (!parsed.tableOk) {
    throw ToolError{path + ": " + (parsed.problems.empty() ? "unreadable" : parsed.problems[0])};
  }
  return parsed;
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
  std::error_code ec;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  const std::string temp = path + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      throw ToolError{"cannot write " + path};
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    throw ToolError{"cannot write " + path};
  }
}

Bytes ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError{"cannot open " + path};
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ToolError{"cannot read " + path};
  return data;
}

// A file name for an entry: the stored name with characters that could leave the folder made
// harmless, and an extension from the content, which pack strips again.
std::string ExtractedFileName(const std::string& sjisName, const Bytes& data) {
  std::string name = ShownName(sjisName);
  for (char& c : name) {
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (name.empty()) name = "_";
  const char* ext = ".bin";
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) ext = ".jpg";
  if (data.size() >= 12 && std::equal(data.begin(), data.begin() + 4, "RIFF") &&
      std::equal(data.begin() + 8, data.begin() + 12, "WAVE"))
    ext = ".wav";
  return name + ext;
}

void ListCommand(const std::string& path, bool scriptLayout) {
  ParsedArchiveIndex parsed = OpenArchive(path, scriptLayout);
  const ArchiveIndex& index = parsed.index;
  for (int i = 0; i < index.Count; ++i) {
    std::printf("%d\t%s\t%u\t%u\n", i, ShownName(parsed.storedNames[size_t(i)]).c_str(),
                index.Offsets[size_t(i)], index.Sizes[size_t(i)]);
  }
  std::fflush(stdout);
  if (!parsed.problems.empty()) {
    std::string more;
    if (parsed.problems.size() > 1)
      more = " (and " + std::to_string(parsed.problems.size() - 1) + " more)";
    throw ToolError{path + ": " + ShownName(parsed.problems[0]) + more};
  }
}

void ExtractOne(const std::string& path, bool scriptLayout, const std::string& name,
                std::string out) {
  ParsedArchiveIndex parsed = OpenArchive(path, scriptLayout);
  const ArchiveIndex& index = parsed.index;
  const std::string sjisName = sjis::FromUtf8Lossy(name);
  const int entry = index.Find(sjisName);
  if (entry < 0) {
    const std::string upper = sjis::UpperCase(sjisName);
    for (int i = 0; i < index.Count; ++i) {
      if (index.Names[size_t(i)] == upper) {
        throw ToolError{path + ": entry " + std::to_string(i) + " \"" + name +
                        "\" is refused: it runs past the end of the file or is too large"};
      }
    }
    throw ToolError{path + ": no entry named \"" + name + "\""};
  }
  auto data = ReadEntry(index, entry);
  if (!data) throw ToolError{path + ": cannot read entry \"" + name + "\""};
  if (out.empty()) out = ExtractedFileName(parsed.storedNames[size_t(entry)], *data);
  WriteWholeFile(out, *data);
}

void ExtractAll(const std::string& path, bool scriptLayout, const std::string& dir) {
  ParsedArchiveIndex parsed = OpenArchive(path, scriptLayout);
  if (!parsed.problems.empty()) throw ToolError{path + ": " + ShownName(parsed.problems[0])};
  const ArchiveIndex& index = parsed.index;
  std::error_code ec;
  fs::create_directories(dir, ec);
  for (int i = 0; i < index.Count; ++i) {
    // The runtime only ever sees the first entry of a name.
    if (index.Find(index.Names[size_t(i)]) != i) {
      std::fprintf(stderr,
                   "hotaru-tool: %s: entry %d \"%s\" skipped (same name as an earlier one)\n",
                   path.c_str(), i, ShownName(parsed.storedNames[size_t(i)]).c_str());
      continue;
    }
    auto data = ReadEntry(index, i);
    if (!data) throw ToolError{path + ": cannot read entry " + std::to_string(i)};
    WriteWholeFile(
        (fs::path(dir) / ExtractedFileName(parsed.storedNames[size_t(i)], *data)).string(), *data);
  }
}

ArchiveSourceEntry SourceEntry(const fs::path& file, bool scriptLayout) {
  ArchiveSourceEntry entry;
  const std::string stem = file.stem().string();
  auto name = sjis::FromUtf8(stem);
  if (!name) throw ToolError{file.string() + ": the name \"" + stem + "\" has no Shift-JIS form"};
  entry.name = *name;
  Bytes data = ReadWholeFile(file.string());
  if (scriptLayout && file.extension() == ".txt") {
    CompiledScript compiled = CompileScriptSource(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!compiled.ok()) {
      const ScriptProblem& p = compiled.problems.front();
      throw ToolError{file.string() + ":" + std::to_string(p.line) + ": " + p.message};
    }
    data = std::move(compiled.bytes);
  }
  entry.data = std::move(data);
  return entry;
}

void PackCommand(const std::string& out, std::vector<std::string> files, const std::string& from,
                 bool scriptLayout, int width) {
  if (!from.empty()) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) throw ToolError{"not a folder: " + from};
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
      if (it->is_regular_file(ec)) files.push_back(it->path().string());
    }
    if (ec) throw ToolError{"cannot read the folder " + from};
    std::sort(files.begin(), files.end());
  }
  std::vector<ArchiveSourceEntry> entries;
  std::map<std::string, std::string> seen;  // upper-cased name -> file
  for (const auto& file : files) {
    entries.push_back(SourceEntry(file, scriptLayout));
    const std::string key = sjis::UpperCase(entries.back().name);
    if (auto [it, fresh] = seen.emplace(key, file); !fresh) {
      throw ToolError{file + " and " + it->second + " give the same entry name \"" +
                      ShownName(entries.back().name) + "\""};
    }
  }
  BuiltArchive built =
      BuildArchive(entries, scriptLayout ? ArchiveLayout::Script : ArchiveLayout::General, width);
  if (!built.ok()) throw ToolError{out + ": " + ShownName(built.error)};
  WriteWholeFile(out, built.bytes);
}

}  // namespace

void AddMblCommands(CLI::App& app) {
  auto* mbl = app.add_subcommand("mbl", "List, extract and pack game archives (.mbl)");
  mbl->require_subcommand(1);

  // The options live as long as the program: the callbacks run after parsing.
  struct Options {
    std::string file, name, out, from;
    std::vector<std::string> files;
    bool all = false;
    int width = kDefaultNameWidth;
    LayoutChoice layout;
  };
  static Options o;

  auto* list = mbl->add_subcommand(
      "list",
      "Print INDEX<TAB>NAME<TAB>OFFSET<TAB>SIZE for each entry (mg_data*.mbl: script layout)");
  list->add_option("FILE", o.file, "archive")->required();
  AddLayoutFlags(list, o.layout);
  list->callback([] { ListCommand(o.file, UseScriptLayout(o.layout, o.file)); });

  auto* extract = mbl->add_subcommand(
      "extract", "Write an entry's bytes (script entries un-negated), or every entry with --all");
  extract->add_option("FILE", o.file, "archive")->required();
  auto* name = extract->add_option("NAME", o.name, "entry name (any letter case)");
  auto* all = extract->add_flag("--all", o.all, "write every entry into the folder given by -o");
  extract->add_option("-o,--out", o.out,
                      "output file (default: the entry name), or the folder with --all");
  name->excludes(all);
  AddLayoutFlags(extract, o.layout);
  extract->callback([] {
    const bool script = UseScriptLayout(o.layout, o.file);
    if (o.all) {
      if (o.out.empty()) throw ToolError{"extract --all needs -o DIR"};
      ExtractAll(o.file, script, o.out);
    } else {
      if (o.name.empty()) throw ToolError{"extract needs an entry NAME or --all"};
      ExtractOne(o.file, script, o.name, o.out);
    }
  });

  auto* pack = mbl->add_subcommand(
      "pack",
      "Build an archive; entry names are the file names without extension (mg_data*.mbl or "
      "--script: script layout, .txt sources compiled)");
  pack->add_option("OUT", o.out, "archive to write")->required();
  auto* files = pack->add_option("FILE", o.files, "files to store, in this order");
  auto* from = pack->add_option("--from", o.from, "store every file of this folder, by name");
  files->excludes(from);
  pack->add_option("--width", o.width, "name field width of the general layout")
      ->check(CLI::Range(2, 4096));
  AddLayoutFlags(pack, o.layout);
  pack->callback(
      [] { PackCommand(o.out, o.files, o.from, UseScriptLayout(o.layout, o.out), o.width); });
}

}  // namespace hotaru::tool
