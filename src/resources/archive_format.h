// The MBL archive container as bytes: parsing an entry table and building whole archives.
//
// General layout: u32 count N, u32 name width W, then N entries of W + 8 bytes (name field,
// u32 absolute offset, u32 size), then the data. Script layout: u32 count, then N entries of
// 24 bytes (16-byte name field, offset, size); W is 16 and not stored, and the data bytes are
// stored negated (b held as (256 - b) mod 256). All integers little-endian.
//
// Refused entries: an entry whose data runs past the end of the file, or (script layout) whose
// size exceeds the script buffer, stays in the index so that entry numbers keep matching the
// file's table, but it is marked unusable: lookups pass over it as if it were absent, and reads
// refuse it. A lookup therefore finds the first usable entry of a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"
#include "resources/archive_index.h"

namespace hotaru {

enum class ArchiveLayout { General, Script };

constexpr int32_t kScriptNameWidth = 16;
// The largest script entry the script buffers can hold.
constexpr uint32_t kMaxScriptEntrySize = 262144;
// Name width that the tools use for new general archives.
constexpr int32_t kDefaultNameWidth = 32;

// Bytes before the entry table: 8 for the general layout, 4 for the script layout.
size_t ArchiveHeaderSize(ArchiveLayout layout);

// Total size of header plus entry table announced by a header of at least
// ArchiveHeaderSize(layout) bytes; nullopt when the header is shorter than that. The result may
// be absurd (counts are untrusted): compare it with the file size before reading.
std::optional<uint64_t> ArchiveTableEnd(ByteView header, ArchiveLayout layout);

struct ParsedArchiveIndex {
  ArchiveIndex index;                    // empty (Count 0) when the table could not be read
  std::vector<std::string> storedNames;  // the names as stored (not upper-cased), for tools
  std::vector<std::string> problems;     // one line each: an unreadable table, refused entries
  bool tableOk = false;                  // false: header or table truncated or unreadable
};

// Parses the index from the first bytes of an archive file (at least the header and the whole
// entry table; more is ignored) and the size of the whole file. Names are cut at their NUL (a
// field without NUL gives all W bytes) and upper-cased. Never fails hard: a truncated header or
// table yields an empty index and a problem line.
ParsedArchiveIndex ParseArchiveIndex(ByteView head, uint64_t fileSize, ArchiveLayout layout);

// Turns stored script bytes into their in-memory form and back (the operation is its own inverse).
void NegateBytes(uint8_t* data, size_t size);
inline void NegateBytes(Bytes& data) {
  NegateBytes(data.data(), data.size());
}

struct ArchiveSourceEntry {
  std::string name;  // stored as given (the runtime upper-cases on lookup)
  Bytes data;        // in-memory form; the script layout negates it when storing
};

struct BuiltArchive {
  Bytes bytes;
  std::string error;  // non-empty: nothing was built
  bool ok() const { return error.empty(); }
};

// Builds a whole archive: header, table, then the data of each entry in order. The name width is
// used for the general layout only (the script layout always has 16). Refuses names that do not
// fit their field with a NUL (more than W - 1 bytes) or contain a NUL, script entries larger than
// the script buffer, and archives past 4 GiB.
BuiltArchive BuildArchive(const std::vector<ArchiveSourceEntry>& entries, ArchiveLayout layout,
                          int32_t nameWidth = kDefaultNameWidth);

// True for archive file names of the script layout: "mg_data*.mbl", any letter case, judged on
// the last component of a path.
bool IsScriptArchiveFileName(std::string_view path);

}  // namespace hotaru
