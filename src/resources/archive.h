// Reading the game's archives: their indexes at start-up, and entries on demand. No archive file
// stays open: every read opens the file, seeks, reads and closes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "resources/archive_index.h"

namespace hotaru {

struct GameState;

// Reads the index of one archive file. A file that does not exist gives an empty index and no
// problem; a file that cannot be read, or whose table is truncated, gives an empty index and a
// problem line; refused entries (see archive_format.h) are kept but unusable, each with a problem
// line. Problems go to *problems when given, each prefixed with the file name.
ArchiveIndex ReadArchiveIndex(const std::string& path, bool scriptLayout,
                              std::vector<std::string>* problems = nullptr);

// The whole reading of an archive's table, for tools: like ReadArchiveIndex, but a missing file
// is a problem too (*missing tells it apart), and the stored names are kept.
struct ParsedArchiveIndex;
ParsedArchiveIndex ReadArchiveTable(const std::string& path, bool scriptLayout,
                                    bool* missing = nullptr);

// The path of a game file in the game folder: the exact name when it exists, else an entry of the
// folder whose name matches without regard to letter case (data copied from a case-insensitive
// file system), else the exact name.
std::string GameFilePath(const std::string& gameDir, std::string_view fileName);

// Reads the index of every archive of the game, in start-up order, into state.Archives; problems
// go to the developer trace (channel 3).
void LoadArchiveIndexes(GameState& state, const std::string& gameDir);
// Reads both script indexes again (the developer's replay), replacing the old ones.
void ReloadScriptIndexes(GameState& state, const std::string& gameDir);

// The bytes of an entry (exactly its size; script entries un-negated), or nullopt when the entry
// does not exist, is refused, or the file cannot be read as far as the entry reaches.
std::optional<Bytes> ReadEntry(const ArchiveIndex& index, int entry);
// Part of an entry: `length` bytes from `start` within it, clipped to the entry's end (empty when
// start is at or past the end). For readers that stream an entry (music) or read a piece of it.
std::optional<Bytes> ReadEntryPart(const ArchiveIndex& index, int entry, uint64_t start,
                                   size_t length);
// One entry read piece by piece from its archive file, kept open while the reader works through
// it (the frames of an animation). Reads never leave the entry.
class EntryStream {
 public:
  EntryStream() = default;
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // Opens the archive file at the entry; false when the entry is refused, the file cannot be
  // opened, or it no longer holds the whole entry.
  bool Open(const ArchiveIndex& index, int entry);
  void Close();
  uint64_t Size() const { return size_; }
  // Where the entry starts in the archive file, and the file.
  uint64_t FileOffset() const { return offset_; }
  const std::string& Path() const { return path_; }
  // The n bytes at pos within the entry, into `out` (its memory reused); false, with `out`
  // emptied, when they pass the entry's end or cannot be read.
  bool Read(uint64_t pos, size_t n, Bytes& out);

 private:
  std::FILE* file_ = nullptr;
  std::string path_;
  uint64_t offset_ = 0, size_ = 0;
};

// Find followed by ReadEntry.
std::optional<Bytes> ReadNamedEntry(const ArchiveIndex& index, std::string_view name);

}  // namespace hotaru
