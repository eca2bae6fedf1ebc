/*
 * Reads archive tables from disk and hands the bytes to ParseArchiveIndex, then reads single
 * entries on demand. Each read opens the file, checks that it still holds the entry, reads and
 * closes. ReadArchiveTable does the file work, and ReadArchiveIndex keeps only the index, dropping
 * problems for a missing file. LoadArchiveIndexes and ReloadScriptIndexes store the results in the
 * GameState archives. Script-layout entries are stored negated and are un-negated after each whole
 * or partial read, while EntryStream keeps one file open for repeated reads and refuses script
 * archives.
 */
#include "resources/archive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

#include "common/trace.h"
#include "resources/archive_format.h"
#include "script/script_state.h"
#include "shell/game_state.h"

namespace hotaru {

static_assert(kMaxScriptEntrySize == uint32_t(kScriptBufferSize),
              "script entries are refused exactly when they would not fit the script buffer");

namespace {

// Lets File close the stream when it leaves scope, on every return path.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::optional<uint64_t> FileSize(std::FILE* f) {
  // Seeks to the end to learn the size, then back to the start; ftell returns a long, so a
  // negative result counts as failure.
  if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
  const long size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return std::nullopt;
  return uint64_t(size);
}

// Reads up to `length` bytes at `offset`; the result is shorter when the file ends first.
Bytes ReadAt(std::FILE* f, uint64_t offset, size_t length) {
  Bytes out;
  // fseek takes a long, so larger offsets give an empty result instead of a wrapped seek.
  if (offset > uint64_t(std::numeric_limits<long>::max()) ||
      std::fseek(f, long(offset), SEEK_SET) != 0)
    return out;
  out.resize(length);
  // Shrinks to what fread delivered, so callers detect a short file by the size.
  out.resize(std::fread(out.data(), 1, length, f));
  return out;
}

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

void ReadInto(GameState& state, const std::string& gameDir, Archive a) {
  std::vector<std::string> problems;
  // Replaces the stored index whole; problems are traced, and the index is stored even when it is
  // unusable.
  state.Archives[a] =
      ReadArchiveIndex(GameFilePath(gameDir, ArchiveFileName(a)), IsScriptArchive(a), &problems);
  for (const auto& p : problems) Trace(state.Services.Trace, 3, "MBL: " + p);
}

}  // namespace

ParsedArchiveIndex ReadArchiveTable(const std::string& path, bool scriptLayout, bool* missing) {
  const ArchiveLayout layout = scriptLayout ? ArchiveLayout::Script : ArchiveLayout::General;
  ParsedArchiveIndex parsed;
  bool absent = false;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  // Folders and special files are never opened, and each gets a problem saying what it is.
  File f(std::filesystem::is_directory(status) || std::filesystem::is_other(status)
             ? nullptr
             : std::fopen(path.c_str(), "rb"));
  if (std::filesystem::is_directory(status)) {
    parsed.problems.push_back("is a folder, not an archive file");
  } else if (std::filesystem::is_other(status)) {
    parsed.problems.push_back("is not a regular file");
  } else if (!f) {
    // Only a file that does not exist counts as missing; any other open failure is a problem.
    absent = errno == ENOENT;
    parsed.problems.push_back(std::string("cannot open: ") + std::strerror(errno));
  } else if (auto fileSize = FileSize(f.get()); !fileSize) {
    parsed.problems.push_back("cannot read");
  } else {
    // Reads the header first to learn how long the table is, then the whole table only if it fits
    // the file; otherwise head stays header-sized and ParseArchiveIndex reports the table as
    // truncated.
    Bytes head = ReadAt(f.get(), 0, ArchiveHeaderSize(layout));
    if (auto tableEnd = ArchiveTableEnd(head, layout); tableEnd && *tableEnd <= *fileSize) {
      head = ReadAt(f.get(), 0, size_t(*tableEnd));
    }
    // The file is closed before parsing; the index keeps only the path.
    f.reset();
    parsed = ParseArchiveIndex(head, *fileSize, layout);
  }
  parsed.index.Path = path;
  parsed.index.ScriptLayout = scriptLayout;
  if (missing) *missing = absent;
  if (!parsed.tableOk) {
    // The reason shown for an unusable index: "missing" for an absent file, else the first
    // problem, or "unreadable" when there is none.
    parsed.index.Unusable = absent                    ? "missing"
                            : parsed.problems.empty() ? "unreadable"
                                                      : parsed.problems[0];
  }
  // Script archives have a fixed name width, so it is set even when the table could not be read.
  if (scriptLayout && !parsed.tableOk) parsed.index.NameWidth = kScriptNameWidth;
  return parsed;
}

ArchiveIndex ReadArchiveIndex(const std::string& path, bool scriptLayout,
                              std::vector<std::string>* problems) {
  bool missing = false;
  ParsedArchiveIndex parsed = ReadArchiveTable(path, scriptLayout, &missing);
  // A missing file gives no problem lines here, only an unusable index.
  if (problems && !missing) {
    for (const auto& p : parsed.problems) problems->push_back(FileNameOf(path) + ": " + p);
  }
  return std::move(parsed.index);
}

std::string GameFilePath(const std::string& gameDir, std::string_view fileName) {
  namespace fs = std::filesystem;
  const fs::path dir = gameDir.empty() ? fs::path(".") : fs::path(gameDir);
  const fs::path exact = dir / fs::path(fileName);
  std::error_code ec;
  // The exact name is tried first; the folder is searched for a case-insensitive match only when
  // that name does not exist.
  if (fs::exists(exact, ec)) return exact.string();
  auto lower = [](std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const std::string wanted = lower(std::string(fileName));
  // The search stops at the first directory error; when nothing matches, the exact path is
  // returned and opening it later fails.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (lower(it->path().filename().string()) == wanted) return it->path().string();
  }
  return exact.string();
}

void LoadArchiveIndexes(GameState& state, const std::string& gameDir) {
  for (int a = 0; a < int(Archive::Count); ++a) ReadInto(state, gameDir, Archive(a));
}

void ReloadScriptIndexes(GameState& state, const std::string& gameDir) {
  ReadInto(state, gameDir, Archive::Data);
  ReadInto(state, gameDir, Archive::Data2);
}

std::optional<Bytes> ReadEntryPart(const ArchiveIndex& index, int entry, uint64_t start,
                                   size_t length) {
  if (!index.IsUsable(entry)) return std::nullopt;
  const uint64_t offset = index.Offsets[size_t(entry)];
  const uint64_t size = index.Sizes[size_t(entry)];
  // A start at or past the end gives empty bytes, not nullopt.
  if (start >= size) return Bytes();
  // Clipped to the entry: with size 100, start 90 and length 50, 10 bytes are read.
  const size_t wanted = size_t(std::min<uint64_t>(length, size - start));

  File f(std::fopen(index.Path.c_str(), "rb"));
  if (!f) return std::nullopt;
  // The file may have changed since its index was read: never return fewer bytes than asked.
  auto fileSize = FileSize(f.get());
  // The whole entry must still fit the file, not only the part asked for.
  if (!fileSize || offset + size > *fileSize) return std::nullopt;
  Bytes data = ReadAt(f.get(), offset + start, wanted);
  if (data.size() != wanted) return std::nullopt;
  // Negation works on each byte alone, so a part starting anywhere inside the entry is un-negated
  // correctly.
  if (index.ScriptLayout) NegateBytes(data);
  return data;
}

std::optional<Bytes> ReadEntry(const ArchiveIndex& index, int entry) {
  if (!index.IsUsable(entry)) return std::nullopt;
  // IsUsable is checked first because Sizes is indexed before ReadEntryPart checks again.
  return ReadEntryPart(index, entry, 0, index.Sizes[size_t(entry)]);
}

std::optional<Bytes> ReadNamedEntry(const ArchiveIndex& index, std::string_view name) {
  // Find gives -1 when no usable entry matches, and ReadEntry turns that into nullopt.
  return ReadEntry(index, index.Find(name));
}

EntryStream::~EntryStream() { Close(); }

void EntryStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  // path_ is left as it was.
  size_ = offset_ = 0;
}

bool EntryStream::Open(const ArchiveIndex& index, int entry) {
  Close();
  // Read does not un-negate, so script-layout entries are refused here.
  if (!index.IsUsable(entry) || index.ScriptLayout) return false;
  file_ = std::fopen(index.Path.c_str(), "rb");
  if (!file_) return false;
  offset_ = index.Offsets[size_t(entry)];
  size_ = index.Sizes[size_t(entry)];
  path_ = index.Path;
  const auto fileSize = FileSize(file_);
  // Closes again so that a failed Open leaves no file open and Size reports 0.
  if (!fileSize || offset_ + size_ > *fileSize) {
    Close();
    return false;
  }
  return true;
}

bool EntryStream::Read(uint64_t pos, size_t n, Bytes& out) {
  out.clear();
  // pos is compared with size_ first so that size_ - pos cannot wrap; with size 100, pos 90 and n
  // 20 the read is refused, since 20 > 10.
  if (!file_ || pos > size_ || n > size_ - pos) return false;
  const uint64_t at = offset_ + pos;
  if (at > uint64_t(std::numeric_limits<long>::max()) || std::fseek(file_, long(at), SEEK_SET) != 0)
    return false;
  out.resize(n);
  // A short read leaves out empty rather than partly filled.
  if (std::fread(out.data(), 1, n, file_) != n) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace hotaru
