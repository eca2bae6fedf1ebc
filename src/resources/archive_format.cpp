/*
 * Defines the archive files' table layout: a header with the entry count (and, outside the script
 * layout, the name width), then fixed-width records of a NUL-padded name, a u32 offset and a u32
 * size, then the data. ReadShape and ArchiveTableEnd tell callers how many bytes the table needs.
 * ParseArchiveIndex turns those bytes into an ArchiveIndex, refusing single entries that run past
 * the file or exceed the script buffer while keeping their slots. BuildArchive writes the same
 * layout, and NegateBytes both encodes and decodes script data, since negating a byte twice gives
 * it back.
 */
#include "resources/archive_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <limits>

#include "common/sjis.h"

namespace hotaru {
namespace {

constexpr size_t kEntryTail = 8;  // offset and size after the name field

std::string Describe(const char* format, auto... args) {
  // snprintf cuts longer text to 255 bytes and always ends it with a NUL.
  char buf[256];
  std::snprintf(buf, sizeof buf, format, args...);
  return buf;
}

struct TableShape {
  uint32_t count = 0;
  uint32_t nameWidth = 0;
  size_t headerSize = 0;
};

// Script archives have a 4-byte header holding only the count, with a fixed name width; other
// archives store the width after the count in an 8-byte header.
std::optional<TableShape> ReadShape(ByteView header, ArchiveLayout layout) {
  TableShape shape;
  shape.headerSize = ArchiveHeaderSize(layout);
  if (header.size() < shape.headerSize) return std::nullopt;
  shape.count = ReadU32(header.data());
  shape.nameWidth =
      layout == ArchiveLayout::Script ? uint32_t(kScriptNameWidth) : ReadU32(header.data() + 4);
  return shape;
}

}  // namespace

const char* ArchiveFileName(Archive a) {
  static const char* const kNames[] = {
      "mg_data.mbl", "mg_data2.mbl", "mg_gra.mbl",  "mg_gra2.mbl", "mg_gjp.mbl",
      "mg_wav1.mbl", "mg_wav2.mbl",  "mg_wav3.mbl", "mg_wav4.mbl", "mg_wav5.mbl",
      "mg_se0.mbl",  "mg_se1.mbl",   "mg_se2.mbl",  "mg_bgm.mbl",  "mg_anim.mbl",
  };
  static_assert(std::size(kNames) == size_t(Archive::Count));
  size_t i = size_t(a);
  // An out-of-range value gives an empty name rather than reading past the table.
  return i < std::size(kNames) ? kNames[i] : "";
}

bool IsScriptArchive(Archive a) {
  return a == Archive::Data || a == Archive::Data2;
}

int ArchiveIndex::Find(std::string_view name) const {
  // ParseArchiveIndex stores names upper-cased, so the lookup ignores case; with duplicate names
  // the first usable one wins, and refused entries are passed over.
  const std::string wanted = sjis::UpperCase(name);
  for (size_t i = 0; i < Names.size(); ++i) {
    if (Names[i] == wanted && IsUsable(int(i))) return int(i);
  }
  return -1;
}

bool ArchiveIndex::IsUsable(int entry) const {
  // Checks every parallel vector, so an index whose vectors differ in length is never read past
  // its end.
  return entry >= 0 && size_t(entry) < Usable.size() && Usable[size_t(entry)] != 0 &&
         size_t(entry) < Offsets.size() && size_t(entry) < Sizes.size();
}

size_t ArchiveHeaderSize(ArchiveLayout layout) {
  return layout == ArchiveLayout::Script ? 4 : 8;
}

std::optional<uint64_t> ArchiveTableEnd(ByteView header, ArchiveLayout layout) {
  auto shape = ReadShape(header, layout);
  if (!shape) return std::nullopt;
  // Computed in uint64; for example, 3 entries with 16-byte names in the general layout end at 8 +
  // 3 x 24 = 80.
  return uint64_t(shape->headerSize) +
         uint64_t(shape->count) * (uint64_t(shape->nameWidth) + kEntryTail);
}

ParsedArchiveIndex ParseArchiveIndex(ByteView head, uint64_t fileSize, ArchiveLayout layout) {
  ParsedArchiveIndex result;
  auto shape = ReadShape(head, layout);
  // Both the bytes given and the file must hold the header.
  if (!shape || fileSize < shape->headerSize) {
    result.problems.push_back(
        Describe("header truncated (%llu bytes)", static_cast<unsigned long long>(fileSize)));
    return result;
  }
  const uint64_t entrySize = uint64_t(shape->nameWidth) + kEntryTail;
  const uint64_t tableEnd = shape->headerSize + uint64_t(shape->count) * entrySize;
  // Count and width go into int32 fields of the index, so larger values are refused; the table end
  // must fit both the file and the bytes actually read.
  if (shape->count > uint32_t(std::numeric_limits<int32_t>::max()) ||
      shape->nameWidth > uint32_t(std::numeric_limits<int32_t>::max()) || tableEnd > fileSize ||
      tableEnd > head.size()) {
    result.problems.push_back(Describe(
        "entry table truncated (%u entries of %llu bytes need %llu bytes, the file has %llu)",
        shape->count, static_cast<unsigned long long>(entrySize),
        static_cast<unsigned long long>(tableEnd), static_cast<unsigned long long>(fileSize)));
    return result;
  }

  ArchiveIndex& index = result.index;
  index.ScriptLayout = layout == ArchiveLayout::Script;
  index.NameWidth = int32_t(shape->nameWidth);
  index.Count = int32_t(shape->count);
  index.Names.reserve(shape->count);
  index.Offsets.reserve(shape->count);
  index.Sizes.reserve(shape->count);
  index.Usable.reserve(shape->count);
  result.storedNames.reserve(shape->count);
  for (uint32_t i = 0; i < shape->count; ++i) {
    // Multiplying by entrySize promotes i to uint64, and the table end was checked against head,
    // so each record lies inside head.
    const uint8_t* entry = head.data() + shape->headerSize + i * entrySize;
    size_t nameLength = 0;
    while (nameLength < shape->nameWidth && entry[nameLength] != 0) ++nameLength;
    std::string stored(reinterpret_cast<const char*>(entry), nameLength);
    std::string name = sjis::UpperCase(stored);
    const uint32_t offset = ReadU32(entry + shape->nameWidth);
    const uint32_t size = ReadU32(entry + shape->nameWidth + 4);

    bool usable = true;
    // Refused entries are still appended below, so entry numbers keep matching the table's
    // positions.
    if (uint64_t(offset) + size > fileSize) {
      usable = false;
      result.problems.push_back(Describe(
          "entry %u \"%s\" refused: offset %u + size %u runs past the end of the file (%llu)", i,
          name.c_str(), offset, size, static_cast<unsigned long long>(fileSize)));
    } else if (index.ScriptLayout && size > kMaxScriptEntrySize) {
      usable = false;
      result.problems.push_back(
          Describe("entry %u \"%s\" refused: size %u exceeds the script buffer (%u)", i,
                   name.c_str(), size, kMaxScriptEntrySize));
    }
    index.Names.push_back(std::move(name));
    result.storedNames.push_back(std::move(stored));
    index.Offsets.push_back(offset);
    index.Sizes.push_back(size);
    index.Usable.push_back(usable ? 1 : 0);
  }
  // Set only once the whole table has been read; the early returns leave it false with an empty
  // index.
  result.tableOk = true;
  return result;
}

void NegateBytes(uint8_t* data, size_t size) {
  // uint8_t(-x) maps 0 to 0 and any other x to 256 - x, so applying it twice restores each byte.
  for (size_t i = 0; i < size; ++i) data[i] = uint8_t(-data[i]);
}

BuiltArchive BuildArchive(const std::vector<ArchiveSourceEntry>& entries, ArchiveLayout layout,
                          int32_t nameWidth) {
  BuiltArchive result;
  const bool script = layout == ArchiveLayout::Script;
  const int32_t width = script ? kScriptNameWidth : nameWidth;
  // The name field needs room for at least the terminating NUL.
  if (width < 1) {
    result.error = Describe("name width %d is too small (at least 1)", width);
    return result;
  }
  const uint64_t headerSize = ArchiveHeaderSize(layout);
  const uint64_t entrySize = uint64_t(width) + kEntryTail;
  uint64_t total = headerSize + entries.size() * entrySize;
  for (const auto& e : entries) {
    if (e.name.find('\0') != std::string::npos) {
      result.error = "entry name contains a NUL byte";
      return result;
    }
    // One byte of the field is kept for the NUL, so a 16-byte field holds names of up to 15 bytes.
    if (e.name.size() > size_t(width - 1)) {
      result.error =
          Describe("entry name \"%s\" is %zu bytes long; a name field of %d bytes holds at most %d",
                   e.name.c_str(), e.name.size(), width, width - 1);
      return result;
    }
    if (script && e.data.size() > kMaxScriptEntrySize) {
      result.error = Describe("script \"%s\" is %zu bytes long; scripts hold at most %u",
                              e.name.c_str(), e.data.size(), kMaxScriptEntrySize);
      return result;
    }
    total += e.data.size();
  }
  // Offsets and sizes are stored as u32 and the count is read back as an int32, so both are
  // checked before writing.
  if (total > std::numeric_limits<uint32_t>::max() ||
      entries.size() > size_t(std::numeric_limits<int32_t>::max())) {
    result.error = "archive would exceed 4 GiB";
    return result;
  }

  Bytes& out = result.bytes;
  out.reserve(size_t(total));
  AppendU32(out, uint32_t(entries.size()));
  if (!script) AppendU32(out, uint32_t(width));
  // Data starts after the table: with two entries and 16-byte names, the first at 8 + 2 x 24 = 56
  // and the second at 56 plus the first's size.
  uint64_t offset = headerSize + entries.size() * entrySize;
  for (const auto& e : entries) {
    const size_t nameStart = out.size();
    // The field is zero-filled first, so the name ends up padded with NULs.
    out.resize(nameStart + size_t(width), 0);
    std::copy(e.name.begin(), e.name.end(), out.begin() + std::ptrdiff_t(nameStart));
    AppendU32(out, uint32_t(offset));
    AppendU32(out, uint32_t(e.data.size()));
    offset += e.data.size();
  }
  for (const auto& e : entries) {
    const size_t start = out.size();
    out.insert(out.end(), e.data.begin(), e.data.end());
    // Only the data is negated; the header and table stay plain.
    if (script) NegateBytes(out.data() + start, e.data.size());
  }
  return result;
}

bool IsScriptArchiveFileName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  // Only the part after the last '/' or '\' is compared, lowercased.
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  // At least 11 characters, so "mg_data" and ".mbl" cannot overlap; mg_data.mbl and mg_data2.mbl
  // both pass.
  return name.size() >= 11 && name.starts_with("mg_data") && name.ends_with(".mbl");
}

}  // namespace hotaru
