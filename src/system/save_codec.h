// Save files and the two global files, byte for byte. The layout is the contract with the
// original game (a slot written here loads there and the other way round), so each file is
// described once, as a list of fields with their offsets, and that one description writes, reads
// and prints the file. Little-endian, no magic number, no version, no checksum; spare bytes are
// written as zero and ignored when read.
//
// Pure: bytes in, records out. Capture and restore against GameState live in save_game.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/bytes.h"
#include "common/calendar.h"

namespace hotaru {

constexpr size_t kSaveFileSize = 35682;
constexpr size_t kGlobalFileSize = 10880;       // save0.dat
constexpr size_t kRecollectionFileSize = 2000;  // kaiso.dat
constexpr size_t kSaveHeaderSize = 64;
constexpr size_t kSaveNameSize = 30;
constexpr int kDayCaptions = 22;

using SaveName = std::array<char, kSaveNameSize>;

// The 64 engine-state integers at 17506, by index. Flags are stored as 0 and 1. Indexes 30 and 31
// are always zero and 33..63 are spare: writers store zero there, readers ignore them.
struct SaveRegisters {
  int32_t CallDepth = 0;                     // 0: 0..9
  std::array<int32_t, 9> ReturnPositions{};  // 1..9
  int32_t WindowVisible = 0;                 // 10
  int32_t TextWaitTicks = 0;                 // 11
  int32_t CharDelay = 0;                     // 12
  int32_t ClickWait = 0;                     // 13
  int32_t GameMode = 0;                      // 14
  int32_t NoUpdate = 0;                      // 15: the picture commands' flag
  int32_t EngineFlag = 0;                    // 16: no use; kept as stored
  int32_t CursorColumn = 0;                  // 17
  int32_t CursorLine = 0;                    // 18
  int32_t LargeFont = 0;                     // 19
  int32_t TextColour = 0;                    // 20
  int32_t BacklogCount = 0;                  // 21
  int32_t BacklogWritePos = 0;               // 22: bytes
  int32_t ScriptRunning = 0;                 // 23
  int32_t NeedNextLine = 0;                  // 24
  int32_t LineStart = 0;                     // 25
  int32_t ResumePos = 0;                     // 26
  int32_t ScriptLength = 0;                  // 27
  int32_t LinePos = 0;                       // 28
  int32_t NovelLayout = 0;                   // 29
  int32_t PageEmpty = 0;                     // 32
};

// The 1024-byte names block at 30018; each name zero-terminated inside its field. 560..1023 spare.
struct SaveNames {
  std::array<SaveName, 9> CallStack{};  // 0: the scripts of the call stack
  SaveName StartScript{};               // 270: requested at start or on return to the title
  SaveName CurrentScript{};             // 300: reloaded on load
  SaveName Bg{};                        // 330
  SaveName Figure{};                    // 360
  SaveName Face{};                      // 390
  SaveName RightFigure{};               // 420
  SaveName Scene{};                     // 450: stored by "rec"
  SaveName LoopEffect{};                // 480: empty when none
  SaveName LastVoice{};                 // 510
  std::array<char, 20> NamePlate{};     // 540
};

// One save slot, 35,682 bytes.
struct SaveFile {
  std::array<char, kSaveHeaderSize> Header{};           // 0: Shift-JIS text, see FormatSaveHeader
  std::array<uint8_t, 128> StoryFlags{};                // 64: F 0..1023
  std::array<uint8_t, 1024> SaveTable{};                // 192: kept in memory, never interpreted
  std::array<int32_t, 1000> Values{};                   // 1216: V 0..999
  std::array<int32_t, 200> SystemValues{};              // 5216: S 0..199
  std::array<uint8_t, 10240> ReadMarks{};               // 6016
  std::array<uint8_t, 1250> TFlags{};                   // 16256: T 0..9999
  SaveRegisters Registers;                              // 17506
  std::array<uint8_t, 12000> Backlog{};                 // 17762: 200 lines of 60 bytes
  std::array<uint8_t, 256> Line{};                      // 29762: the line being executed
  SaveNames Names;                                      // 30018
  std::array<std::array<char, 32>, 20> NameSlots{};     // 31042
  std::array<std::array<uint8_t, 100>, 20> PageText{};  // 31682
  std::array<std::array<uint8_t, 100>, 20> PageColours{};  // 33682
};

// "save0.dat": what the player gathered over all games, 10,880 bytes.
struct GlobalFile {
  std::array<uint8_t, 128> GlobalFlags{};   // 0: E 0..1023
  std::array<uint8_t, 256> GlobalFlags2{};  // 128: the picture-seen flags
  std::array<uint8_t, 256> GlobalFlags3{};  // 384: the flag area after them
  std::array<uint8_t, 10240> ReadMarks{};   // 640
};

// "kaiso.dat": the recollection table, 500 integers.
struct RecollectionFile {
  std::array<int32_t, 500> Table{};
};

// The descriptions. `field(offset, name, member)` is called once per field in file order; the
// members are int32_t, bytes, chars or arrays of them (int32_t little-endian). Record is the
// struct or its const form, so the same list serves writing and reading.
template <class Record, class Field>
void DescribeSaveFile(Record& f, Field&& field) {
  field(0, "Header", f.Header);
  field(64, "StoryFlags", f.StoryFlags);
  field(192, "SaveTable", f.SaveTable);
  field(1216, "V", f.Values);
  field(5216, "S", f.SystemValues);
  field(6016, "ReadMarks", f.ReadMarks);
  field(16256, "T", f.TFlags);

  constexpr size_t r = 17506;
  auto& g = f.Registers;
  field(r + 4 * 0, "CallDepth", g.CallDepth);
  field(r + 4 * 1, "ReturnPositions", g.ReturnPositions);
  field(r + 4 * 10, "WindowVisible", g.WindowVisible);
  field(r + 4 * 11, "TextWaitTicks", g.TextWaitTicks);
  field(r + 4 * 12, "CharDelay", g.CharDelay);
  field(r + 4 * 13, "ClickWait", g.ClickWait);
  field(r + 4 * 14, "GameMode", g.GameMode);
  field(r + 4 * 15, "NoUpdate", g.NoUpdate);
  field(r + 4 * 16, "EngineFlag", g.EngineFlag);
  field(r + 4 * 17, "TextCursorColumn", g.CursorColumn);
  field(r + 4 * 18, "TextCursorLine", g.CursorLine);
  field(r + 4 * 19, "LargeFont", g.LargeFont);
  field(r + 4 * 20, "TextColour", g.TextColour);
  field(r + 4 * 21, "BacklogCount", g.BacklogCount);
  field(r + 4 * 22, "BacklogWritePos", g.BacklogWritePos);
  field(r + 4 * 23, "ScriptRunning", g.ScriptRunning);
  field(r + 4 * 24, "NeedNextLine", g.NeedNextLine);
  field(r + 4 * 25, "LineStart", g.LineStart);
  field(r + 4 * 26, "ResumePos", g.ResumePos);
  field(r + 4 * 27, "ScriptLength", g.ScriptLength);
  field(r + 4 * 28, "LinePos", g.LinePos);
  field(r + 4 * 29, "NovelLayout", g.NovelLayout);
  field(r + 4 * 32, "PageEmpty", g.PageEmpty);

  field(17762, "Backlog", f.Backlog);
  field(29762, "Line", f.Line);

  constexpr size_t n = 30018;
  auto& s = f.Names;
  field(n + 0, "CallStackNames", s.CallStack);
  field(n + 270, "StartScript", s.StartScript);
  field(n + 300, "CurrentScript", s.CurrentScript);
  field(n + 330, "Bg", s.Bg);
  field(n + 360, "Figure", s.Figure);
  field(n + 390, "Face", s.Face);
  field(n + 420, "RightFigure", s.RightFigure);
  field(n + 450, "Scene", s.Scene);
  field(n + 480, "LoopEffect", s.LoopEffect);
  field(n + 510, "LastVoice", s.LastVoice);
  field(n + 540, "NamePlate", s.NamePlate);

  field(31042, "NameSlots", f.NameSlots);
  field(31682, "PageText", f.PageText);
  field(33682, "PageColours", f.PageColours);
}

template <class Record, class Field>
void DescribeGlobalFile(Record& f, Field&& field) {
  field(0, "GlobalFlags", f.GlobalFlags);
  field(128, "GlobalFlags2", f.GlobalFlags2);
  field(384, "GlobalFlags3", f.GlobalFlags3);
  field(640, "ReadMarks", f.ReadMarks);
}

template <class Record, class Field>
void DescribeRecollectionFile(Record& f, Field&& field) {
  field(0, "RecollectionTable", f.Table);
}

// --- Field storage ------------------------------------------------------------------------------

namespace save_detail {

template <class T>
struct IsStdArray : std::false_type {};
template <class E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

// Bytes a member takes in the file.
template <class T>
constexpr size_t StoredSize() {
  if constexpr (IsStdArray<T>::value) {
    return std::tuple_size_v<T> * StoredSize<typename T::value_type>();
  } else {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, uint8_t> ||
                  std::is_same_v<T, char>);
    return sizeof(T);
  }
}

template <class T>
void Store(uint8_t* p, const T& v) {
  if constexpr (IsStdArray<T>::value) {
    constexpr size_t step = StoredSize<typename T::value_type>();
    for (size_t i = 0; i < v.size(); ++i) Store(p + i * step, v[i]);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    WriteU32(p, uint32_t(v));
  } else {
    *p = uint8_t(v);
  }
}

template <class T>
void Load(const uint8_t* p, T& v) {
  if constexpr (IsStdArray<T>::value) {
    constexpr size_t step = StoredSize<typename T::value_type>();
    for (size_t i = 0; i < v.size(); ++i) Load(p + i * step, v[i]);
  } else if constexpr (std::is_same_v<T, int32_t>) {
    v = ReadS32(p);
  } else {
    v = T(*p);
  }
}

template <class Record, class Describe>
Bytes Encode(const Record& record, size_t size, Describe describe) {
  Bytes out(size, 0);
  describe(record, [&](size_t offset, const char*, const auto& member) {
    Store(out.data() + offset, member);
  });
  return out;
}

// Reads `bytes` over `into`: fields, and bytes of fields, beyond the end of a short input keep
// the values they had; bytes past `size` are ignored.
template <class Record, class Describe>
void Decode(ByteView bytes, size_t size, Record& into, Describe describe) {
  Bytes image = Encode(into, size, describe);
  std::copy_n(bytes.begin(), std::min(bytes.size(), size), image.begin());
  describe(into,
           [&](size_t offset, const char*, auto& member) { Load(image.data() + offset, member); });
}

}  // namespace save_detail

Bytes EncodeSaveFile(const SaveFile& file);
// A short file is read as far as it goes: what lies past its end keeps the values `into` had.
void DecodeSaveFile(ByteView bytes, SaveFile& into);
Bytes EncodeGlobalFile(const GlobalFile& file);
void DecodeGlobalFile(ByteView bytes, GlobalFile& into);
Bytes EncodeRecollectionFile(const RecollectionFile& file);
void DecodeRecollectionFile(ByteView bytes, RecollectionFile& into);

// --- Header text ----------------------------------------------------------------------------

// The day caption of V900 (16 bytes of Shift-JIS), or empty when the index is outside 0..21.
std::string_view DayCaption(int32_t index);

// "%04d/%02d/%02d %02d:%02d:%02d %s %s": the date, the day caption of `dayIndex`, the title,
// and "(Map)" after it in map mode; cut at 63 bytes (on a character boundary), zero-padded. A
// day index outside the table writes 16 bytes of full-width blanks so the title keeps its place.
std::array<char, kSaveHeaderSize> FormatSaveHeader(const CalendarTime& when, int32_t dayIndex,
                                                   std::string_view sjisTitle, bool mapMode);

// The three captions the save screen shows for a slot (Shift-JIS, trailing zeros dropped): the
// date and time (bytes 0..18), the day caption (20..35) and the title (37..62).
struct SaveCaptions {
  std::string DateTime, Day, Title;
};
SaveCaptions SplitSaveHeader(const std::array<char, kSaveHeaderSize>& header);

// --- Damaged files ------------------------------------------------------------------------------

// What a loaded file may not bring into the game unchecked, fixed in place. Each problem names
// the field as the description does and says what was done.
struct SaveProblem {
  std::string Field;
  std::string Action;
};

// Clamps every stored value that indexes something (call depth, positions, backlog count and
// write position, text cursor, ClickWait, GameMode, flags) into its range and terminates every
// name without its zero. Script positions are only kept inside the script buffer here; the
// loader checks them again against the script it reloads.
std::vector<SaveProblem> SanitizeSaveFile(SaveFile& file);

// A name field as text: up to its first zero (all of it when it has none).
template <size_t N>
std::string NameText(const std::array<char, N>& field) {
  size_t n = 0;
  while (n < N && field[n] != 0) ++n;
  return std::string(field.data(), n);
}

// Stores text into a name field: cut to N - 1 bytes, zero-padded.
template <size_t N>
void SetNameField(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field.begin());
}

}  // namespace hotaru
