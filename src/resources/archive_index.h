// The index of one MBL archive, held for the whole run, and the fixed set of archives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hotaru {

struct ArchiveIndex {
  std::string Path;                // file the index was read from; every entry read reopens it
  std::vector<std::string> Names;  // upper-cased, in entry-table order: position = entry number
  std::vector<uint32_t> Offsets;
  std::vector<uint32_t> Sizes;
  // Per entry: 0 when the entry is refused (its data runs past the end of the file, or a script
  // entry is larger than the script buffer). Refused entries keep their entry number but are
  // never found or read.
  std::vector<uint8_t> Usable;
  int32_t NameWidth = 0;      // W as read (16 for script archives)
  int32_t Count = 0;          // 0 when the archive could not be read
  bool ScriptLayout = false;  // data stored negated; reads return it un-negated
  // Why the file gave no table ("missing", "is a folder, ...", "header truncated ..."); empty
  // when the table was read (refused entries aside).
  std::string Unusable;

  // Entry number of the first usable entry with this name (compared upper-cased), or -1.
  int Find(std::string_view name) const;
  // True when the entry exists and is not refused.
  bool IsUsable(int entry) const;
};

// The archives of a game, in the order the start-up reads their indexes.
// clang-format off
enum class Archive : int {
  Data, Data2, Gra, Gra2, Gjp,
  Wav1, Wav2, Wav3, Wav4, Wav5,
  Se0, Se1, Se2,
  Bgm, Anim,
  Count
};
// clang-format on

// File name of an archive ("mg_data.mbl", "mg_wav3.mbl", ...).
const char* ArchiveFileName(Archive a);
// True for the script layout (no name-width field, names 16 bytes, data stored negated).
bool IsScriptArchive(Archive a);

struct ArchiveSet {
  std::array<ArchiveIndex, size_t(Archive::Count)> Index;
  ArchiveIndex& operator[](Archive a) { return Index[size_t(a)]; }
  const ArchiveIndex& operator[](Archive a) const { return Index[size_t(a)]; }
};

}  // namespace hotaru
