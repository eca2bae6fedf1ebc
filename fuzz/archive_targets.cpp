// Target of the archive index parser.
#include "resources/archive_format.h"
#include "target_list.h"

namespace hotaru::fuzz {

// Input: one byte (bit 0: script layout; the other bits: 4 KiB steps of file beyond the bytes
// given, as when only the head of a big archive is read), then the head of the archive file.
std::string RunArchive(ByteView input) {
  // An empty input has no layout byte, so there is nothing to parse and no fault to report.
  if (input.empty()) return {};
  // Worked example: a first byte of 0x05 sets bit 0, so the script layout is used, and 0x05 >> 1 =
  // 2 adds 8192 bytes of file beyond the head.
  const ArchiveLayout layout = (input[0] & 1) ? ArchiveLayout::Script : ArchiveLayout::General;
  const ByteView head = input.subspan(1);
  const uint64_t fileSize = head.size() + uint64_t(input[0] >> 1) * 4096;
  const ParsedArchiveIndex parsed = ParseArchiveIndex(head, fileSize, layout);
  const ArchiveIndex& index = parsed.index;
  // The cast comes before the sign check, but a negative Count returns on the next line before
  // count is used.
  const size_t count = size_t(index.Count);
  if (index.Count < 0) return "negative entry count";
  // A table that could not be read must leave no entries and must say why in a problem line.
  if (!parsed.tableOk && count != 0) return "entries from an unreadable table";
  if (!parsed.tableOk && parsed.problems.empty())
    return "an unreadable table without a problem line";
  if (index.Names.size() != count || index.Offsets.size() != count || index.Sizes.size() != count ||
      index.Usable.size() != count || parsed.storedNames.size() != count) {
    return "index arrays of different lengths";
  }
  // The recorded layout is checked only when the table was read.
  if (parsed.tableOk && index.ScriptLayout != (layout == ArchiveLayout::Script)) {
    return "wrong layout recorded";
  }
  for (size_t i = 0; i < count; ++i) {
    const bool usable = index.IsUsable(int(i));
    if (usable != (index.Usable[i] != 0)) return "IsUsable differs from the usable mark";
    // The sum is taken in 64 bits and checked against fileSize, so a usable entry may lie in the
    // unread tail but not past it.
    if (usable && uint64_t(index.Offsets[i]) + index.Sizes[i] > fileSize) {
      return "a usable entry runs past the end of the file";
    }
    if (usable && index.ScriptLayout && index.Sizes[i] > kMaxScriptEntrySize) {
      return "a usable script entry larger than the script buffer";
    }
    const int found = index.Find(index.Names[i]);
    // Find may return an earlier entry with the same name, but never a later one, and never a miss
    // for a usable entry.
    if (usable && (found < 0 || found > int(i))) return "a usable entry is not found by its name";
    if (found >= 0 && (!index.IsUsable(found) || index.Names[size_t(found)] != index.Names[i])) {
      return "a lookup found a refused entry or another name";
    }
  }
  // Looking up past the ends must be safe.
  if (index.IsUsable(-1) || index.IsUsable(index.Count))
    return "an entry outside the table is usable";
  const std::optional<uint64_t> tableEnd = ArchiveTableEnd(head, layout);
  // The table itself must end within the bytes actually given, not in the assumed tail.
  if (parsed.tableOk && (!tableEnd || *tableEnd > head.size())) {
    return "a table read past the bytes given";
  }
  // The result is discarded; the call only has to survive arbitrary bytes as a name.
  IsScriptArchiveFileName(
      std::string_view(reinterpret_cast<const char*>(head.data()), head.size()));
  return {};
}

std::vector<Bytes> ArchiveSeeds() {
  // The names include two that differ only in case, an empty entry and one long name.
  std::vector<ArchiveSourceEntry> entries = {
      {"main", Bytes{'*', 'e', 'n', 'd', 0}},
      {"A01", Bytes(40, 7)},
      {"a01", Bytes{1, 2, 3}},
      {"empty", Bytes{}},
      {"longer_name_here", Bytes(5, 0xEE)},
  };
  std::vector<Bytes> seeds;
  for (int32_t width : {kDefaultNameWidth, 18, 12}) {
    const BuiltArchive built = BuildArchive(entries, ArchiveLayout::General, width);
    // A leading 0 selects the general layout with no file beyond the bytes given.
    Bytes seed = {0};
    seed.insert(seed.end(), built.bytes.begin(), built.bytes.end());
    seeds.push_back(std::move(seed));
  }
  entries.pop_back();  // its name is too long for the script layout
  const BuiltArchive script = BuildArchive(entries, ArchiveLayout::Script);
  // A leading 1 gives the script layout alone, and a leading 3 gives the script layout plus 4096
  // bytes of file beyond the head.
  for (uint8_t first : {uint8_t(1), uint8_t(3)}) {
    Bytes seed = {first};
    seed.insert(seed.end(), script.bytes.begin(), script.bytes.end());
    seeds.push_back(std::move(seed));
  }
  return seeds;
}

}  // namespace hotaru::fuzz
