// hotaru-tool save: what a save slot, save0.dat or kaiso.dat holds, as readable JSON.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "common/sjis.h"
#include "platform/files.h"
#include "system/save_codec.h"

namespace hotaru::tool {
namespace {

// Fields in the order of the file.
using json = nlohmann::ordered_json;

// One mebibyte (1,048,576 bytes); ReadInput passes it as the limit to ReadFileBytes, and an empty
// result from that call becomes a ToolError naming the path.
constexpr size_t kReadLimit = 1 << 20;  // far more than any of the files

Bytes ReadInput(const std::string& path) {
  std::optional<Bytes> bytes = ReadFileBytes(path, kReadLimit);
  if (!bytes) throw ToolError{"cannot read " + path};
  return *bytes;
}

// Stops at the first NUL or after max bytes, whichever comes first, then converts the Shift-JIS
// bytes to UTF-8. For example, a 20-byte field holding "AB" followed by NULs gives "AB"; a field
// with no NUL uses all 20 bytes.
std::string Text(const char* data, size_t max) {
  size_t n = 0;
  while (n < max && data[n] != 0) ++n;
  return sjis::ToUtf8Lossy(std::string_view(data, n));
}

// Uses the whole array length N as the bound, so text that fills a fixed field with no NUL is
// still cut at the field's end.
template <class Byte, size_t N>
std::string Text(const std::array<Byte, N>& field) {
  return Text(reinterpret_cast<const char*>(field.data()), N);
}

// The numbers of the set bits, and how many.
template <size_t N>
json SetBits(const std::array<uint8_t, N>& bits, bool listed) {
  json numbers = json::array();
  int count = 0;
  // Bit i is bit i%8 of byte i/8, counted from the least significant bit: a first byte of 0x05
  // gives bits 0 and 2, and 0x01 in the second byte gives bit 8.
  for (size_t i = 0; i < N * 8; ++i) {
    if (!((bits[i / 8] >> (i % 8)) & 1)) continue;
    ++count;
    if (listed) numbers.push_back(i);
  }
  // "count" is always written; "set" is written only when listed, so the large tables (ReadMarks,
  // SaveTable) report only how many bits are set.
  json out = {{"count", count}};
  if (listed) out["set"] = numbers;
  return out;
}

// Values other than zero, by number.
template <size_t N>
json NonZero(const std::array<int32_t, N>& values) {
  json out = json::object();
  // Keys are the indices as strings, in ascending order because ordered_json keeps insertion
  // order: values[3] == 7 alone gives {"3": 7}.
  for (size_t i = 0; i < N; ++i)
    if (values[i] != 0) out[std::to_string(i)] = values[i];
  return out;
}

json SaveInfo(const Bytes& bytes) {
  SaveFile f;
  DecodeSaveFile(bytes, f);
  json j;
  j["size"] = bytes.size();
  // "short" is absent when the size is exactly kSaveFileSize, true when the file has fewer bytes
  // and false when it has more.
  if (bytes.size() != kSaveFileSize) j["short"] = bytes.size() < kSaveFileSize;
  const SaveCaptions captions = SplitSaveHeader(f.Header);
  // Each caption is bounded by its own size, so a caption without a NUL ends at the field's end.
  j["header"] = {{"date", Text(captions.DateTime.data(), captions.DateTime.size())},
                 {"day", Text(captions.Day.data(), captions.Day.size())},
                 {"title", Text(captions.Title.data(), captions.Title.size())}};
  j["V"] = NonZero(f.Values);
  j["S"] = NonZero(f.SystemValues);
  j["F"] = SetBits(f.StoryFlags, true);
  j["T"] = SetBits(f.TFlags, true);
  j["ReadMarks"] = SetBits(f.ReadMarks, false);
  j["SaveTable"] = SetBits(f.SaveTable, false);

  // The engine state and the names, field by field as the file's description names them.
  json registers, names;
  // The visitor is picked per member type at compile time: plain int32 values and arrays of nine
  // go to "engine" as numbers, names and 20-char arrays go to "names" as text, and members of any
  // other type match no branch and are left out.
  DescribeSaveFile(f, [&](size_t, const char* name, const auto& member) {
    using T = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<T, int32_t>) {
      registers[name] = member;
    } else if constexpr (std::is_same_v<T, std::array<int32_t, 9>>) {
      registers[name] = member;
    } else if constexpr (std::is_same_v<T, SaveName> || std::is_same_v<T, std::array<char, 20>>) {
      names[name] = Text(member);
    } else if constexpr (std::is_same_v<T, std::array<SaveName, 9>>) {
      json list = json::array();
      for (const SaveName& n : member) list.push_back(Text(n));
      names[name] = list;
    }
  });
  j["engine"] = registers;
  j["names"] = names;

  json slots = json::array();
  for (size_t i = 0; i < 10; ++i) slots.push_back(Text(f.NameSlots[i]));
  j["NameSlots"] = slots;
  j["Line"] = Text(f.Line);
  json backlog = json::array();
  // The stored count is clamped to 0..200 before it is used as a loop bound; each backlog line is
  // a 60-byte slot, so a count of 3 reads the slots at byte offsets 0, 60 and 120, and a negative
  // count gives an empty list.
  const int count = std::clamp(f.Registers.BacklogCount, 0, 200);
  for (int i = 0; i < count; ++i)
    backlog.push_back(Text(reinterpret_cast<const char*>(f.Backlog.data()) + 60 * i, 60));
  j["Backlog"] = backlog;
  json page = json::array();
  for (const auto& line : f.PageText) {
    // NULs inside a line become spaces, so text after a NUL is kept, and the trailing spaces are
    // then trimmed; a line of only NULs becomes "", and such lines at the end of the page are
    // dropped below.
    std::string text(reinterpret_cast<const char*>(line.data()), line.size());
    for (char& c : text)
      if (c == 0) c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    page.push_back(sjis::ToUtf8Lossy(text));
  }
  while (!page.empty() && page.back() == "") page.erase(page.end() - 1);
  j["PageText"] = page;

  // What a load would clamp or refuse.
  json problems = json::array();
  // Called last, after every field above has been copied into j, so the printed values are the
  // ones in the file and the list only says what a load would change.
  for (const SaveProblem& p : SanitizeSaveFile(f)) problems.push_back(p.Field + " " + p.Action);
  j["problems"] = problems;
  return j;
}

// save0.dat: both flag tables list their set bits, and the third table and the read marks report
// only counts.
json GlobalInfo(const Bytes& bytes) {
  GlobalFile g;
  DecodeGlobalFile(bytes, g);
  return {{"size", bytes.size()},
          {"E", SetBits(g.GlobalFlags, true)},
          {"GlobalFlags2", SetBits(g.GlobalFlags2, true)},
          {"GlobalFlags3", SetBits(g.GlobalFlags3, false)},
          {"ReadMarks", SetBits(g.ReadMarks, false)}};
}

json RecollectionInfo(const Bytes& bytes) {
  RecollectionFile k;
  DecodeRecollectionFile(bytes, k);
  return {{"size", bytes.size()}, {"RecollectionTable", NonZero(k.Table)}};
}

struct InfoOptions {
  std::string file;
  bool global = false;
  bool recollection = false;
};

void Info(const InfoOptions& o) {
  const Bytes bytes = ReadInput(o.file);
  // With neither flag set, FILE is taken as a save slot; the parser rejects the two flags
  // together.
  const json j = o.global         ? GlobalInfo(bytes)
                 : o.recollection ? RecollectionInfo(bytes)
                                  : SaveInfo(bytes);
  // Indented by two spaces per level.
  std::printf("%s\n", j.dump(2).c_str());
}

}  // namespace

void AddSaveCommands(CLI::App& app) {
  CLI::App* save = app.add_subcommand("save", "Show what save files hold");
  // Allows "save" with no subcommand or with one, but not more.
  save->require_subcommand(0, 1);
  // Held by shared_ptr and captured by the callback, so the options outlive this function; the
  // callback runs only after parsing has filled them.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* info =
      save->add_subcommand("info",
                           "Print a save slot (saveNN.dat), or with --global save0.dat, or with "
                           "--recollection kaiso.dat, as JSON (texts in UTF-8)");
  info->add_option("FILE", options->file, "save file")->required();
  auto* global = info->add_flag("--global", options->global, "FILE is save0.dat");
  info->add_flag("--recollection", options->recollection, "FILE is kaiso.dat")
      ->excludes(global);
  info->callback([options] { Info(*options); });
}

}  // namespace hotaru::tool
