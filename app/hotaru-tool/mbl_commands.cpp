// hotaru-tool mbl: list, extract and pack the game's archives.
#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// Both false means the layout is taken from the file name; AddLayoutFlags makes the two flags
// exclude each other.
struct LayoutChoice {
  bool script = false;
  bool general = false;
};

// An explicit flag wins over the name; "mbl pack" passes OUT here, the other commands pass the
// archive being read.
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

// An unreadable table is always fatal, reported with its first problem or "unreadable". Problems
// found in a readable table are returned for the caller to weigh: list prints the rows and then
// fails, "extract --all" refuses outright, and a single extract does not look at them.
ParsedArchiveIndex OpenArchive(const std::string& path, bool scriptLayout) {
  ParsedArchiveIndex parsed = ReadArchiveTable(path, scriptLayout);
  if (!parsed.tableOk) {
    throw ToolError{path + ": " + (parsed.problems.empty() ? "unreadable" : parsed.problems[0])};
  }
  return parsed;
}

// A file name for an entry: the stored name with characters that could leave the folder made
// harmless, and an extension from the content, which pack strips again.
std::string ExtractedFileName(const std::string& sjisName, const Bytes& data) {
  std::string name = ShownName(sjisName);
  for (char& c : name) {
    // Slash, backslash and control bytes become '_', so the name cannot reach into another folder.
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) c = '_';
  }
  if (name.empty()) name = "_";
  const char* ext = ".bin";
  // Only JPEG and RIFF/WAVE data get their own extension; every other entry is written as .bin.
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) ext = ".jpg";
  if (data.size() >= 12 && std::equal(data.begin(), data.begin() + 4, "RIFF") &&
      std::equal(data.begin() + 8, data.begin() + 12, "WAVE"))
    ext = ".wav";
  return name + ext;
}

// Every row is printed and stdout flushed before any problem is thrown, so the full listing
// appears ahead of the one-line error. With three problems the message ends "(and 2 more)".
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
  // The UTF-8 name is converted to Shift-JIS for lookup.
  const std::string sjisName = sjis::FromUtf8Lossy(name);
  const int entry = index.Find(sjisName);
  // When Find fails but the upper-cased name is present in Names, the entry exists yet was not
  // returned by Find; that case is reported as a refused entry rather than a missing one.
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
  // Default file name comes from the stored name and the entry's content.
  if (out.empty()) out = ExtractedFileName(parsed.storedNames[size_t(entry)], *data);
  WriteOutputFile(out, *data);
}

void ExtractAll(const std::string& path, bool scriptLayout, const std::string& dir) {
  ParsedArchiveIndex parsed = OpenArchive(path, scriptLayout);
  // Unlike a single extract, any problem in the table stops the whole extraction before anything
  // is written.
  if (!parsed.problems.empty()) throw ToolError{path + ": " + ShownName(parsed.problems[0])};
  const ArchiveIndex& index = parsed.index;
  std::error_code ec;
  // Only the last folder level is created; a missing parent folder makes create_directory fail.
  if (!fs::is_directory(dir, ec) && !fs::create_directory(dir, ec))
    throw ToolError{"cannot create the folder " + dir + (ec ? ": " + ec.message() : "")};
  for (int i = 0; i < index.Count; ++i) {
    // The runtime only ever sees the first entry of a name.
    if (index.Find(index.Names[size_t(i)]) != i) {
      // A duplicate is only warned about on stderr; extraction continues and the exit code is
      // unaffected.
      std::fprintf(stderr,
                   "hotaru-tool: %s: entry %d \"%s\" skipped (same name as an earlier one)\n",
                   path.c_str(), i, ShownName(parsed.storedNames[size_t(i)]).c_str());
      continue;
    }
    auto data = ReadEntry(index, i);
    if (!data) throw ToolError{path + ": cannot read entry " + std::to_string(i)};
    WriteOutputFile(
        (fs::path(dir) / ExtractedFileName(parsed.storedNames[size_t(i)], *data)).string(), *data);
  }
}

ArchiveSourceEntry SourceEntry(const fs::path& file, bool scriptLayout) {
  ArchiveSourceEntry entry;
  const std::string stem = file.stem().string();
  auto name = sjis::FromUtf8(stem);
  if (!name) throw ToolError{file.string() + ": the name \"" + stem + "\" has no Shift-JIS form"};
  entry.name = *name;
  Bytes data = ReadInputFile(file.string());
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

// The entry names of a listing file in order: the output of "mbl list" (the name is the second
// of the tab-separated columns) or one name a line. Empty lines are skipped.
std::vector<std::string> ReadListing(const std::string& path) {
  // Example: "3\tA001\t1024\t500" yields "A001", and a line without a tab is kept whole. A
  // trailing CR is dropped, so CRLF files work; spaces are not trimmed.
  std::vector<std::string> names;
  const std::string text = ReadInputText(path);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    // On a last line without a newline end equals the text size, so pos passes the end and the
    // loop stops.
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (const size_t tab = line.find('\t'); tab != std::string::npos) {
      const size_t next = line.find('\t', tab + 1);
      line = line.substr(tab + 1, next == std::string::npos ? std::string::npos : next - tab - 1);
    }
    names.push_back(line);
  }
  return names;
}

// The files of a folder in the order of a listing (names matched as extract writes them, without
// regard to case), or by file name when no listing is given.
std::vector<std::string> FolderFiles(const std::string& from, const std::string& listing) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) throw ToolError{"not a folder: " + from};
  std::vector<std::string> files;
  // Only regular files are taken; subfolders are ignored, and the list is sorted by the full path
  // string.
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  if (ec) throw ToolError{"cannot read the folder " + from};
  std::sort(files.begin(), files.end());
  if (listing.empty()) return files;

  // Matching key: the upper-cased Shift-JIS form of a name, so matching ignores letter case. When
  // two files give one key, emplace keeps the first in sorted order.
  auto key = [](std::string name) { return sjis::UpperCase(sjis::FromUtf8Lossy(name)); };
  std::map<std::string, std::string> byName;  // upper-cased entry name -> file
  for (const auto& file : files) byName.emplace(key(fs::path(file).stem().string()), file);
  std::vector<std::string> ordered;
  std::map<std::string, int> listed;
  const std::vector<std::string> names = ReadListing(listing);
  for (size_t i = 0; i < names.size(); ++i) {
    // Each listed name is passed through ExtractedFileName and stripped of extension, giving the
    // base name extract wrote. For example, "a/b" becomes "a_b", so a listing from "mbl list"
    // matches a folder from "extract --all".
    const std::string stem =
        fs::path(ExtractedFileName(sjis::FromUtf8Lossy(names[i]), {})).stem().string();
    const std::string k = key(stem);
    const auto found = byName.find(k);
    if (found == byName.end())
      throw ToolError{listing + ": \"" + names[i] + "\" has no file in " + from};
    if (!listed.emplace(k, int(i)).second)
      throw ToolError{listing + ": \"" + names[i] + "\" is listed twice"};
    ordered.push_back(found->second);
  }
  // The other direction of the check: every file of the folder must appear in the listing.
  for (const auto& [k, file] : byName) {
    if (!listed.contains(k)) throw ToolError{file + " is not in the listing " + listing};
  }
  return ordered;
}

// Files come either from the arguments or from FolderFiles. Entry names that collide when
// upper-cased are refused with both files named. The entries are then built in order, with width
// used for the name field as the --width help describes.
void PackCommand(const std::string& out, std::vector<std::string> files, const std::string& from,
                 const std::string& listing, bool scriptLayout, int width) {
  if (!from.empty()) files = FolderFiles(from, listing);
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
  // The builder's error text is converted from Shift-JIS to UTF-8 for the message.
  if (!built.ok()) throw ToolError{out + ": " + ShownName(built.error)};
  WriteOutputFile(out, built.bytes);
}

}  // namespace

void AddMblCommands(CLI::App& app) {
  auto* mbl = app.add_subcommand("mbl", "List, extract and pack game archives (.mbl)");
  mbl->require_subcommand(0, 1);

  // The options live as long as the program: the callbacks run after parsing.
  struct Options {
    std::string file, name, out, from, listing;
    std::vector<std::string> files;
    bool all = false;
    int width = kDefaultNameWidth;
    LayoutChoice layout;
  };
  // One Options object serves list, extract and pack; only one of them runs in a call, since each
  // group takes at most one subcommand.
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
  // NAME and --all cannot be given together; having neither is caught in the callback.
  name->excludes(all);
  AddLayoutFlags(extract, o.layout);
  extract->callback([] {
    const bool script = UseScriptLayout(o.layout, o.file);
    if (o.all) {
      // Unlike a parse error, this ends with exit code 1, the ToolError default.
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
  auto* from = pack->add_option("--from", o.from,
                                "store every file of this folder, in name order or by --listing");
  files->excludes(from);
  pack->add_option("--listing", o.listing,
                   "with --from: the order of the entries, as \"mbl list\" prints them or one "
                   "name a line; every file of the folder must be listed once")
      ->needs(from);
  pack->add_option("--width", o.width, "name field width of the general layout")
      ->check(CLI::Range(2, 4096));
  AddLayoutFlags(pack, o.layout);
  pack->callback([] {
    // For pack the layout is chosen from the name of the archive being written.
    PackCommand(o.out, o.files, o.from, o.listing, UseScriptLayout(o.layout, o.out), o.width);
  });
}

}  // namespace hotaru::tool
