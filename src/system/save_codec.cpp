/*
 * Implements the byte-level codecs, the header text helpers and the damage checks declared in
 * save_codec.h. Each Encode/Decode pair hands its file's description to the generic save_detail
 * routines, so the field lists in the header are the only place offsets are written.
 * FormatSaveHeader and SplitSaveHeader build and split the 64-byte slot caption. SanitizeSaveFile
 * runs a Checker over a decoded SaveFile, clamps or terminates fields in place, and records each
 * change as a SaveProblem. Decoding does no checking of its own.
 */
#include "system/save_codec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/sjis.h"

namespace hotaru {
namespace {

// Script positions are clamped to 0..kScriptBufferBytes, the end of the buffer included.
constexpr int32_t kScriptBufferBytes = 262144;
// The text page is 20 lines of 100 columns, matching the 20 x 100 PageText arrays.
constexpr int32_t kLastPageLine = 19, kLastPageColumn = 99;
// 200 slots of 60 bytes fill the 12000-byte Backlog array.
constexpr int32_t kBacklogSlots = 200, kBacklogSlotBytes = 60;
// LinePos indexes the 256-byte Line field, so 255 is its last byte.
constexpr int32_t kLastLinePos = 255;

// V900's captions (Shift-JIS, 16 bytes each).
constexpr const char* kDayCaptionTable[kDayCaptions] = {
    "\x83\x49\x81\x5b\x83\x76\x83\x6a\x83\x93\x83\x4f\x81\x40\x81\x40",  // オープニング　　
    "\x82\x57\x8c\x8e\x82\x50\x82\x51\x93\xfa\x81\x69\x89\xce\x81\x6a",  // ８月１２日（火）
    "\x82\x57\x8c\x8e\x82\x50\x82\x52\x93\xfa\x81\x69\x90\x85\x81\x6a",  // ８月１３日（水）
    "\x82\x57\x8c\x8e\x82\x50\x82\x53\x93\xfa\x81\x69\x96\xd8\x81\x6a",  // ８月１４日（木）
    "\x82\x57\x8c\x8e\x82\x50\x82\x54\x93\xfa\x81\x69\x8b\xe0\x81\x6a",  // ８月１５日（金）
    "\x82\x57\x8c\x8e\x82\x50\x82\x55\x93\xfa\x81\x69\x93\x79\x81\x6a",  // ８月１６日（土）
    "\x82\x57\x8c\x8e\x82\x50\x82\x56\x93\xfa\x81\x69\x93\xfa\x81\x6a",  // ８月１７日（日）
    "\x82\x57\x8c\x8e\x82\x50\x82\x57\x93\xfa\x81\x69\x8c\x8e\x81\x6a",  // ８月１８日（月）
    "\x82\x57\x8c\x8e\x82\x50\x82\x58\x93\xfa\x81\x69\x89\xce\x81\x6a",  // ８月１９日（火）
    "\x82\x57\x8c\x8e\x82\x51\x82\x4f\x93\xfa\x81\x69\x90\x85\x81\x6a",  // ８月２０日（水）
    "\x82\x57\x8c\x8e\x82\x51\x82\x50\x93\xfa\x81\x69\x96\xd8\x81\x6a",  // ８月２１日（木）
    "\x82\x57\x8c\x8e\x82\x51\x82\x51\x93\xfa\x81\x69\x8b\xe0\x81\x6a",  // ８月２２日（金）
    "\x82\x57\x8c\x8e\x82\x51\x82\x52\x93\xfa\x81\x69\x93\x79\x81\x6a",  // ８月２３日（土）
    "\x82\x57\x8c\x8e\x82\x51\x82\x53\x93\xfa\x81\x69\x93\xfa\x81\x6a",  // ８月２４日（日）
    "\x82\x57\x8c\x8e\x82\x51\x82\x54\x93\xfa\x81\x69\x8c\x8e\x81\x6a",  // ８月２５日（月）
    "\x82\x57\x8c\x8e\x82\x51\x82\x55\x93\xfa\x81\x69\x89\xce\x81\x6a",  // ８月２６日（火）
    "\x82\x57\x8c\x8e\x82\x51\x82\x56\x93\xfa\x81\x69\x90\x85\x81\x6a",  // ８月２７日（水）
    "\x82\x57\x8c\x8e\x82\x51\x82\x57\x93\xfa\x81\x69\x96\xd8\x81\x6a",  // ８月２８日（木）
    "\x82\x57\x8c\x8e\x82\x51\x82\x58\x93\xfa\x81\x69\x8b\xe0\x81\x6a",  // ８月２９日（金）
    "\x82\x57\x8c\x8e\x82\x52\x82\x4f\x93\xfa\x81\x69\x93\x79\x81\x6a",  // ８月３０日（土）
    "\x82\x57\x8c\x8e\x82\x52\x82\x50\x93\xfa\x81\x69\x93\xfa\x81\x6a",  // ８月３１日（日）
    "\x83\x47\x83\x93\x83\x66\x83\x42\x83\x93\x83\x4f\x81\x40\x81\x40",  // エンディング　　
};
// Used when the day index has no caption. The caption still takes 16 bytes, so the title after it
// stays at byte 37.
constexpr std::string_view kBlankCaption =
    "\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40\x81\x40";  // eight "　"

// The text of a header field: bytes [from, to) up to the first zero.
std::string HeaderPart(const std::array<char, kSaveHeaderSize>& h, size_t from, size_t to) {
  // Stops at the first zero or at `to`, so a field filled to its end is kept whole.
  size_t end = from;
  while (end < to && h[end] != 0) ++end;
  return std::string(h.data() + from, end - from);
}

// Problems are collected by the checks below, each naming its field as the description does.
class Checker {
 public:
  // Holds a reference to the caller's vector, which must outlive the Checker.
  explicit Checker(std::vector<SaveProblem>& out) : out_(out) {}

  // Example: v = 300 with range 0..255 becomes 255 and is reported as "was 300, clamped to 255".
  void Range(const char* field, int32_t& v, int32_t lo, int32_t hi) {
    if (v >= lo && v <= hi) return;
    const int32_t fixed = std::clamp(v, lo, hi);
    Report(field, "was " + std::to_string(v) + ", clamped to " + std::to_string(fixed));
    v = fixed;
  }
  // Example: GameMode 7 with allowed {0, 4} and fallback 0 becomes 0.
  void Choice(const char* field, int32_t& v, std::initializer_list<int32_t> allowed,
              int32_t fallback) {
    if (std::find(allowed.begin(), allowed.end(), v) != allowed.end()) return;
    Report(field, "was " + std::to_string(v) + ", set to " + std::to_string(fallback));
    v = fallback;
  }
  // Any value other than 0 or 1 is read as set; for example, 5 and -1 both become 1.
  void Flag(const char* field, int32_t& v) {
    if (v == 0 || v == 1) return;
    Report(field, "was " + std::to_string(v) + ", read as 1");
    v = 1;
  }
  // Works on char and uint8_t arrays alike. A name with no zero anywhere loses its last byte to
  // the terminator, so a 30-byte name is cut to 29 bytes.
  template <class Byte, size_t N>
  void Terminated(const std::string& field, std::array<Byte, N>& name) {
    if (std::find(name.begin(), name.end(), Byte(0)) != name.end()) return;
    Report(field, "had no terminating zero; cut to " + std::to_string(N - 1) + " bytes");
    name[N - 1] = 0;
  }
  void Report(std::string field, std::string action) {
    out_.push_back({std::move(field), std::move(action)});
  }

 private:
  std::vector<SaveProblem>& out_;
};

}  // namespace

// The generic lambda lets one DescribeSaveFile serve the const record here and the mutable one in
// decoding. The output is always kSaveFileSize bytes, and bytes no field covers stay zero.
Bytes EncodeSaveFile(const SaveFile& file) {
  return save_detail::Encode(file, kSaveFileSize,
                             [](auto& r, auto&& f) { DescribeSaveFile(r, f); });
}

// Decoding uses the same description as encoding, so no field's offset can differ between writing
// and reading.
void DecodeSaveFile(ByteView bytes, SaveFile& into) {
  save_detail::Decode(bytes, kSaveFileSize, into,
                      [](auto& r, auto&& f) { DescribeSaveFile(r, f); });
}

// The same scheme for save0.dat: 640 bytes of flags followed by 10240 read marks, 10880 bytes in
// all.
Bytes EncodeGlobalFile(const GlobalFile& file) {
  return save_detail::Encode(file, kGlobalFileSize,
                             [](auto& r, auto&& f) { DescribeGlobalFile(r, f); });
}

void DecodeGlobalFile(ByteView bytes, GlobalFile& into) {
  save_detail::Decode(bytes, kGlobalFileSize, into,
                      [](auto& r, auto&& f) { DescribeGlobalFile(r, f); });
}

// 500 int32 values at 4 bytes each fill the whole 2000-byte file.
Bytes EncodeRecollectionFile(const RecollectionFile& file) {
  return save_detail::Encode(file, kRecollectionFileSize,
                             [](auto& r, auto&& f) { DescribeRecollectionFile(r, f); });
}

void DecodeRecollectionFile(ByteView bytes, RecollectionFile& into) {
  save_detail::Decode(bytes, kRecollectionFileSize, into,
                      [](auto& r, auto&& f) { DescribeRecollectionFile(r, f); });
}

// Indexes outside 0..21 give an empty view, which FormatSaveHeader replaces with blanks.
std::string_view DayCaption(int32_t index) {
  if (index < 0 || index >= kDayCaptions) return {};
  return kDayCaptionTable[index];
}

std::array<char, kSaveHeaderSize> FormatSaveHeader(const CalendarTime& when, int32_t dayIndex,
                                                   std::string_view sjisTitle, bool mapMode) {
  char date[32];
  // Each number is taken modulo its field width, so for non-negative values the date stays 19
  // bytes; for example, year 12345 prints as 2345.
  std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d", when.Year % 10000,
                when.Month % 100, when.Day % 100, when.Hour % 100, when.Minute % 100,
                when.Second % 100);
  std::string_view day = DayCaption(dayIndex);
  // Layout: the 19-byte date, a space, the 16-byte caption, a space, the title, then "(Map)" in
  // map mode. The title starts at byte 37.
  std::string text = std::string(date) + " " + std::string(day.empty() ? kBlankCaption : day) +
                     " " + std::string(sjisTitle) + (mapMode ? "(Map)" : "");
  // Cut at 63 bytes, never inside a double-byte character.
  size_t keep = 0;
  // Walks whole characters. With keep at 62 and a two-byte character next, 62 + 2 > 63 stops the
  // loop, so the character is dropped whole and byte 63 of the zero-filled header stays zero.
  while (keep < text.size()) {
    const size_t n = sjis::CharLength(text, keep);
    if (keep + n > kSaveHeaderSize - 1) break;
    keep += n;
  }
  std::array<char, kSaveHeaderSize> header{};
  std::copy_n(text.begin(), keep, header.begin());
  return header;
}

SaveCaptions SplitSaveHeader(const std::array<char, kSaveHeaderSize>& header) {
  // Byte 19 and byte 36 are the separating spaces and are skipped. The title runs from byte 37 to
  // the array's end or its first zero.
  return {HeaderPart(header, 0, 19), HeaderPart(header, 20, 36),
          HeaderPart(header, 37, kSaveHeaderSize)};
}

std::vector<SaveProblem> SanitizeSaveFile(SaveFile& file) {
  std::vector<SaveProblem> problems;
  Checker check(problems);
  SaveRegisters& g = file.Registers;

  // The upper bound 9 matches the nine ReturnPositions and CallStack entries.
  check.Range("CallDepth", g.CallDepth, 0, 9);
  for (size_t i = 0; i < g.ReturnPositions.size(); ++i) {
    const std::string field = "ReturnPositions[" + std::to_string(i) + "]";
    check.Range(field.c_str(), g.ReturnPositions[i], 0, kScriptBufferBytes);
  }
  check.Range("LineStart", g.LineStart, 0, kScriptBufferBytes);
  check.Range("ResumePos", g.ResumePos, 0, kScriptBufferBytes);
  check.Range("ScriptLength", g.ScriptLength, 0, kScriptBufferBytes);
  check.Range("LinePos", g.LinePos, 0, kLastLinePos);

  // Only negative waits are caught; any positive tick count is kept.
  check.Range("TextWaitTicks", g.TextWaitTicks, 0, INT32_MAX);
  check.Range("ClickWait", g.ClickWait, 0, 5);
  // Only the story and the map can be rebuilt from a save; the hidden-window view keeps no
  // picture of its own across a load, so it comes back as the story with its window.
  if (g.GameMode == 1) g.GameMode = 0;
  check.Choice("GameMode", g.GameMode, {0, 4}, 0);

  check.Range("TextCursorColumn", g.CursorColumn, 0, kLastPageColumn);
  check.Range("TextCursorLine", g.CursorLine, 0, kLastPageLine);
  check.Range("BacklogCount", g.BacklogCount, 0, kBacklogSlots);
  // BacklogCount is clamped first, so this bound uses the fixed count. With count 3,
  // BacklogWritePos must lie in 180..239.
  const int32_t lineStart = kBacklogSlotBytes * g.BacklogCount;
  check.Range("BacklogWritePos", g.BacklogWritePos, lineStart, lineStart + kBacklogSlotBytes - 1);

  check.Flag("WindowVisible", g.WindowVisible);
  check.Flag("NoUpdate", g.NoUpdate);
  check.Flag("LargeFont", g.LargeFont);
  check.Flag("ScriptRunning", g.ScriptRunning);
  check.Flag("NeedNextLine", g.NeedNextLine);
  check.Flag("NovelLayout", g.NovelLayout);
  check.Flag("PageEmpty", g.PageEmpty);

  // Line holds uint8_t, so Terminated's Byte type is deduced from each array.
  check.Terminated("Line", file.Line);
  SaveNames& n = file.Names;
  for (size_t i = 0; i < n.CallStack.size(); ++i)
    check.Terminated("CallStackNames[" + std::to_string(i) + "]", n.CallStack[i]);
  check.Terminated("StartScript", n.StartScript);
  check.Terminated("CurrentScript", n.CurrentScript);
  check.Terminated("Bg", n.Bg);
  check.Terminated("Figure", n.Figure);
  check.Terminated("Face", n.Face);
  check.Terminated("RightFigure", n.RightFigure);
  check.Terminated("Scene", n.Scene);
  check.Terminated("LoopEffect", n.LoopEffect);
  check.Terminated("LastVoice", n.LastVoice);
  check.Terminated("NamePlate", n.NamePlate);
  for (size_t i = 0; i < file.NameSlots.size(); ++i)
    check.Terminated("NameSlots[" + std::to_string(i) + "]", file.NameSlots[i]);
  // Backlog is one flat array, so each 60-byte slot is checked here rather than through
  // Terminated. A slot with no zero gets one in its last byte.
  for (int line = 0; line < kBacklogSlots; ++line) {
    auto* slot = file.Backlog.data() + kBacklogSlotBytes * line;
    if (std::find(slot, slot + kBacklogSlotBytes, 0) != slot + kBacklogSlotBytes) continue;
    check.Report("Backlog[" + std::to_string(line) + "]",
                 "had no terminating zero; cut to 59 bytes");
    slot[kBacklogSlotBytes - 1] = 0;
  }
  // The list is empty when nothing needed fixing.
  return problems;
}

}  // namespace hotaru
