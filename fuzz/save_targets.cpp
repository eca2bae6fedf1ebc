// Targets of the saved files: a save slot, and save0.dat with kaiso.dat.
#include <algorithm>

#include "system/save_codec.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// True when the fixed field holds a zero byte somewhere, so reading it as a C string stops inside
// the field.
template <class Byte, size_t N>
bool HasZero(const std::array<Byte, N>& field) {
  return std::find(field.begin(), field.end(), Byte(0)) != field.end();
}

// What a sanitised record must hold, whatever the file was.
std::string CheckSanitised(const SaveFile& f) {
  const SaveRegisters& g = f.Registers;
  if (g.CallDepth < 0 || g.CallDepth > 9) return "call depth outside 0..9";
  for (int32_t p : g.ReturnPositions)
    if (p < 0 || p > 262144) return "return position outside the script buffer";
  if (g.ResumePos < 0 || g.ResumePos > 262144) return "resume position outside the buffer";
  if (g.LinePos < 0 || g.LinePos > 255) return "line position outside the line";
  if (g.BacklogCount < 0 || g.BacklogCount > 200) return "backlog count outside 0..200";
  if (g.BacklogWritePos < 60 * g.BacklogCount || g.BacklogWritePos >= 60 * g.BacklogCount + 60)
    return "backlog write position outside the current line";
  if (g.CursorLine < 0 || g.CursorLine > 19 || g.CursorColumn < 0 || g.CursorColumn > 99)
    return "text cursor outside the page";
  if (g.ClickWait < 0 || g.ClickWait > 5) return "ClickWait outside 0..5";
  if (g.GameMode != 0 && g.GameMode != 4) return "a game mode a load cannot rebuild";
  if (!HasZero(f.Line) || !HasZero(f.Names.CurrentScript) || !HasZero(f.Names.NamePlate))
    return "a text field without its zero";
  for (const auto& name : f.Names.CallStack)
    if (!HasZero(name)) return "a call-stack name without its zero";
  for (const auto& slot : f.NameSlots)
    if (!HasZero(slot)) return "a name slot without its zero";
  return {};
}

}  // namespace

// Any bytes decode, short or garbage, and the first encoding may drop what the decoder could not
// keep, so stability is tested on a second round trip, compared with the first encoding rather
// than with the input.
std::string RunSaveFile(ByteView input) {
  SaveFile file;
  DecodeSaveFile(input, file);
  const Bytes written = EncodeSaveFile(file);
  if (written.size() != kSaveFileSize) return "an encoded save file of the wrong size";
  SaveFile again;
  DecodeSaveFile(written, again);
  if (EncodeSaveFile(again) != written) return "writing what was read changed the bytes";

  // After one pass the record must meet every bound in CheckSanitised, and a second pass must
  // report nothing; the captions split from the header must then fit their 19, 16 and 27
  // characters.
  SanitizeSaveFile(file);
  if (std::string broken = CheckSanitised(file); !broken.empty()) return broken;
  if (!SanitizeSaveFile(file).empty()) return "a sanitised file still has problems";
  const SaveCaptions captions = SplitSaveHeader(file.Header);
  if (captions.DateTime.size() > 19 || captions.Day.size() > 16 || captions.Title.size() > 27)
    return "a header caption longer than its field";
  return {};
}

// Three seeds: a minimal save; one with a call stack, a full backlog, every value at -1 and every
// read mark filled; and the minimal one cut at 17600 bytes, so that decoding meets the end partway
// through.
std::vector<Bytes> SaveFileSeeds() {
  std::vector<Bytes> seeds;
  SaveFile plain;
  plain.Header = FormatSaveHeader({2024, 8, 12, 21, 30, 0}, 3, "title", false);
  SetNameField(plain.Names.CurrentScript, "day1");
  plain.Registers.PageEmpty = 1;
  seeds.push_back(EncodeSaveFile(plain));
  SaveFile busy = plain;
  busy.Registers.CallDepth = 2;
  busy.Registers.ReturnPositions[0] = 120;
  busy.Registers.BacklogCount = 200;
  busy.Registers.BacklogWritePos = 12010;
  busy.Registers.GameMode = 4;
  busy.Registers.ClickWait = 1;
  busy.Values.fill(-1);
  busy.ReadMarks.fill(0x5A);
  seeds.push_back(EncodeSaveFile(busy));
  seeds.push_back(Bytes(seeds[0].begin(), seeds[0].begin() + 17600));  // short: ends in registers
  return seeds;
}

// The same input is decoded as both save0.dat and kaiso.dat, and each encoding must have its full
// file size and repeat every input byte it covers; for example, the 300-byte 0xFF seed must come
// back starting with those 300 bytes.
std::string RunGlobalFiles(ByteView input) {
  GlobalFile global;
  DecodeGlobalFile(input, global);
  const Bytes written = EncodeGlobalFile(global);
  if (written.size() != kGlobalFileSize) return "an encoded save0.dat of the wrong size";
  for (size_t i = 0; i < std::min(input.size(), kGlobalFileSize); ++i)
    if (written[i] != input[i]) return "save0.dat did not keep a byte it read";

  RecollectionFile kaiso;
  DecodeRecollectionFile(input, kaiso);
  const Bytes table = EncodeRecollectionFile(kaiso);
  if (table.size() != kRecollectionFileSize) return "an encoded kaiso.dat of the wrong size";
  for (size_t i = 0; i < std::min(input.size(), kRecollectionFileSize); ++i)
    if (table[i] != input[i]) return "kaiso.dat did not keep a byte it read";
  return {};
}

std::vector<Bytes> GlobalFilesSeeds() {
  GlobalFile g;
  g.GlobalFlags[124] = 0x80;  // E999
  g.ReadMarks.fill(0x0F);
  RecollectionFile k;
  // Entries run upward from -3, so the table opens with negative numbers.
  for (size_t i = 0; i < k.Table.size(); ++i) k.Table[i] = int32_t(i) - 3;
  // Because RunGlobalFiles reads every input both ways, each of these seeds reaches both decoders.
  return {EncodeGlobalFile(g), EncodeRecollectionFile(k), Bytes(300, 0xFF)};
}

}  // namespace hotaru::fuzz
