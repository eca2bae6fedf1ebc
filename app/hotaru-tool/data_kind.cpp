/*
 * Sorts a byte buffer into a DataKind by running tests in a fixed order. Fixed leading signatures
 * come first, then a structural check of a picture header, then a full parse of the archive table
 * in each of the two layouts. Last comes a character-level text sample, chosen by whether any NUL
 * byte occurs. The first test that passes decides, so bytes that would satisfy two tests get the
 * earlier kind. The two text checks share IsControl and MostlyGood, and DataKindName turns a
 * result into the phrase used in messages.
 */
#include "data_kind.h"

#include <algorithm>
#include <cstring>

#include "audio/wady.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"

namespace hotaru::tool {
namespace {

// True when the bytes at offset at equal magic without its ending NUL. A buffer shorter than at
// plus the magic length never matches, so nothing is read past its end.
bool StartsWith(ByteView data, const char* magic, size_t at = 0) {
  const size_t n = std::strlen(magic);
  return data.size() >= at + n && std::memcmp(data.data() + at, magic, n) == 0;
}

// NUL is left out on purpose, so that each text check decides about NUL bytes itself.
bool IsControl(uint8_t b) {
  return (b < 0x20 && b != '\t' && b != '\r' && b != '\n' && b != 0) || b == 0x7F;
}

// Enough of the judgement of a sample: at most one bad character in sixteen.
bool MostlyGood(size_t good, size_t bad) {
  // Example: 30 good and 2 bad gives 32 <= 32, accepted; 30 good and 3 bad gives 48 > 33, refused.
  // With no characters at all, 0 <= 0 holds, so empty data passes.
  return bad * 16 <= good + bad;
}

// Only three bytes per pixel, a nonzero size and no flag bits besides the two stage flags pass.
// The packed data must fit after the header, and the unpacked size must be within
// kMaxPictureBytes. Both sums are taken in 64 bits, so a huge PackedSize or Width*Height cannot
// wrap round.
bool PlausiblePicture(ByteView data) {
  const auto h = ReadPictureHeader(data);
  if (!h || h->BytesPerPixel != 3 || h->Width == 0 || h->Height == 0) return false;
  if ((h->Flags & ~(kPictureRunLength | kPictureDifference)) != 0) return false;
  return uint64_t(kPictureHeaderSize) + h->PackedSize <= data.size() &&
         uint64_t(h->Width) * h->Height * 3 <= kMaxPictureBytes;
}

// A table that reads whole, with at least one entry, every entry inside the file and after the
// table, and printable names: what no other kind of file gives by chance.
bool PlausibleArchive(ByteView data, ArchiveLayout layout) {
  const ParsedArchiveIndex parsed = ParseArchiveIndex(data, data.size(), layout);
  if (!parsed.tableOk || parsed.index.Count < 1 || !parsed.problems.empty()) return false;
  // This is the same range of name widths that "mbl pack --width" accepts.
  if (parsed.index.NameWidth < 2 || parsed.index.NameWidth > 4096) return false;
  // Header plus one record per entry of NameWidth name bytes and 8 more bytes. For example, 3
  // entries of width 16 end 72 bytes after the header.
  const uint64_t tableEnd =
      ArchiveHeaderSize(layout) + uint64_t(parsed.index.Count) * (parsed.index.NameWidth + 8u);
  for (int i = 0; i < parsed.index.Count; ++i) {
    const std::string& name = parsed.storedNames[size_t(i)];
    if (name.empty()) return false;
    for (char c : name) {
      if (uint8_t(c) < 0x20 || c == 0x7F) return false;
    }
    // An entry with data must start after the table; the offset of an empty entry is not checked.
    if (parsed.index.Sizes[size_t(i)] > 0 && parsed.index.Offsets[size_t(i)] < tableEnd)
      return false;
  }
  return true;
}

}  // namespace

bool LooksLikeShiftJisText(ByteView data) {
  size_t good = 0, bad = 0;
  // Good single bytes are NUL, ASCII that is not a control byte, and 0xA1-0xDF. A lead byte in
  // 0x81-0x9F or 0xE0-0xFC followed by a trail byte in 0x40-0xFC (not 0x7F) is one good two-byte
  // character. A lead byte with no valid trail byte, or any other byte, is one bad character, and
  // the scan resumes at the next byte.
  for (size_t i = 0; i < data.size();) {
    const uint8_t b = data[i];
    if (b == 0 || (b < 0x80 && !IsControl(b)) || (b >= 0xA1 && b <= 0xDF)) {
      ++good, ++i;
    } else if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < data.size() &&
               data[i + 1] >= 0x40 && data[i + 1] <= 0xFC && data[i + 1] != 0x7F) {
      ++good, i += 2;
    } else {
      ++bad, ++i;
    }
  }
  return MostlyGood(good, bad);
}

bool LooksLikeUtf8Text(ByteView data) {
  size_t good = 0, bad = 0;
  for (size_t i = 0; i < data.size();) {
    const uint8_t b = data[i];
    // Sequence length from the lead byte's high bits: 1 for 0xxxxxxx, 2 for 110xxxxx, 3 for
    // 1110xxxx, 4 for 11110xxx. For example, 0xE3 >> 4 is 14, so 3 bytes. A stray continuation
    // byte or 0xF8 and above gives 0 and counts as one bad byte.
    const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Unlike the Shift-JIS check, a NUL byte counts as bad here; only the length and the
    // continuation bits of a sequence are examined.
    bool ok = n > 0 && i + n <= data.size() && b != 0 && !IsControl(b);
    for (size_t k = 1; ok && k < n; ++k) ok = (data[i + k] & 0xC0) == 0x80;
    if (ok) {
      ++good, i += n;
    } else {
      ++bad, ++i;
    }
  }
  return MostlyGood(good, bad);
}

DataKind RecogniseData(ByteView data) {
  if (data.empty()) return DataKind::Empty;
  if (StartsWith(data, "\x89PNG\r\n\x1a\n")) return DataKind::Png;
  if (StartsWith(data, "\xFF\xD8\xFF")) return DataKind::Jpeg;
  if (StartsWith(data, "RIFF") && StartsWith(data, "WAVE", 8)) return DataKind::Wave;
  // The size test comes first so that the magic check only sees a buffer holding a whole header.
  if (data.size() >= kWadyHeaderSize && HasWadyMagic(data)) return DataKind::Wady;
  if (PlausiblePicture(data)) return DataKind::PictureEntry;
  // General layout is tried before script layout, so a table that parses both ways is reported as
  // a general archive.
  if (PlausibleArchive(data, ArchiveLayout::General)) return DataKind::GeneralArchive;
  if (PlausibleArchive(data, ArchiveLayout::Script)) return DataKind::ScriptArchive;
  // A NUL byte selects the Shift-JIS test, whose lines are NUL-ended. Its absence selects the
  // UTF-8 test, so one buffer is never judged by both.
  const bool hasNul = std::find(data.begin(), data.end(), 0) != data.end();
  if (hasNul && LooksLikeShiftJisText(data)) return DataKind::ScriptEntry;
  if (!hasNul && LooksLikeUtf8Text(data)) return DataKind::ScriptSource;
  return DataKind::Unknown;
}

const char* DataKindName(DataKind kind) {
  switch (kind) {
    case DataKind::Empty:
      return "an empty file";
    case DataKind::GeneralArchive:
      return "an MBL archive";
    case DataKind::ScriptArchive:
      return "an MBL script archive";
    case DataKind::PictureEntry:
      return "a compressed picture entry";
    case DataKind::Jpeg:
      return "a JPEG picture";
    case DataKind::Png:
      return "a PNG picture";
    case DataKind::Wave:
      return "a RIFF/WAVE sound";
    case DataKind::Wady:
      return "a compressed sound entry (WADY)";
    case DataKind::ScriptEntry:
      return "a compiled script entry";
    case DataKind::ScriptSource:
      return "a script source (UTF-8 text)";
    case DataKind::Unknown:
      break;
  }
  // Unknown falls through to here, as would any value outside the listed cases.
  return "binary data of no known kind";
}

}  // namespace hotaru::tool
