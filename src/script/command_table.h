// The command keywords of script lines beginning with "*" or "@", in the order they are tried:
// the first keyword that is a prefix of the text after the sigil wins. A keyword with a trailing
// blank matches only when a blank follows it. The order matters where one keyword begins
// another ("exitgame" before "exit"; "se" needs its blank, so "seloop" and "seoff" are not
// taken for it).
#pragma once

#include <array>
#include <string_view>

namespace hotaru {

struct CommandKeyword {
  std::string_view word;  // without the blank
  bool trailingBlank;
};

inline constexpr std::array<CommandKeyword, 57> kCommandKeywords = {{
    {"gra", true},        {"music", true},    {"voice", false},    {"go", true},
    {"clrb", false},      {"select", false},  {"clickmap", true},  {"switch", false},
    {"chain", true},      {"wait_v_end", false}, {"string", true}, {"calc", true},
    {"if", true},         {"ptset", true},    {"call", true},      {"end", false},
    {"mode", true},       {"load", false},    {"gameinit", false}, {"grb", true},
    {"win_close", false}, {"special", true},  {"gameclr", false},  {"partsload", true},
    {"movie", true},      {"mark", true},     {"get_max", true},   {"fix", false},
    {"sleep", true},      {"seltree", false}, {"update", false},   {"direct", true},
    {"save", false},      {"break", false},   {"win_open", false}, {"title", true},
    {"backto", false},    {"mapsel", false},  {"return", true},    {"roll", true},
    {"anim", true},       {"shake", false},   {"cjmp", false},     {"setname", false},
    {"subtitle", false},  {"viewer", false},  {"se", true},        {"seloop", true},
    {"seoff", false},     {"exitgame", false}, {"rec", false},     {"tw_set", true},
    {"exit", false},      {"obj_", false},    {"sroll", false},    {"scroll", true},
    {"kaisou", false},
}};

// Indexes of the keywords other code refers to by name.
enum CommandIndex : int {
  kCmdGra = 0, kCmdGo = 3, kCmdChain = 8, kCmdCalc = 11, kCmdIf = 12, kCmdCall = 14,
  kCmdEnd = 15, kCmdLoad = 17, kCmdGameClr = 22, kCmdSelTree = 29, kCmdSave = 32,
  kCmdMapSel = 37, kCmdRoll = 39, kCmdAnim = 40, kCmdSetName = 43, kCmdViewer = 45,
  kCmdExitGame = 49, kCmdExit = 52, kCmdObj = 53, kCmdSRoll = 54, kCmdKaisou = 56,
};

// The index of exactly this keyword, or -1.
constexpr int CommandIndexOf(std::string_view word) {
  for (size_t k = 0; k < kCommandKeywords.size(); ++k)
    if (kCommandKeywords[k].word == word) return int(k);
  return -1;
}
static_assert(CommandIndexOf("load") == kCmdLoad && CommandIndexOf("gameclr") == kCmdGameClr &&
              CommandIndexOf("seltree") == kCmdSelTree && CommandIndexOf("save") == kCmdSave &&
              CommandIndexOf("mapsel") == kCmdMapSel && CommandIndexOf("roll") == kCmdRoll &&
              CommandIndexOf("anim") == kCmdAnim && CommandIndexOf("setname") == kCmdSetName &&
              CommandIndexOf("viewer") == kCmdViewer &&
              CommandIndexOf("exitgame") == kCmdExitGame && CommandIndexOf("exit") == kCmdExit &&
              CommandIndexOf("obj_") == kCmdObj && CommandIndexOf("sroll") == kCmdSRoll &&
              CommandIndexOf("kaisou") == kCmdKaisou);

// The index of the keyword that the command text (the line after its sigil) begins with, or -1.
constexpr int MatchCommand(std::string_view text) {
  for (size_t k = 0; k < kCommandKeywords.size(); ++k) {
    const CommandKeyword& c = kCommandKeywords[k];
    if (!text.starts_with(c.word)) continue;
    if (c.trailingBlank && (text.size() <= c.word.size() || text[c.word.size()] != ' ')) continue;
    return int(k);
  }
  return -1;
}

// Offset in the whole line (sigil included) at which the command's argument begins.
constexpr size_t CommandArgumentOffset(int index) {
  const CommandKeyword& c = kCommandKeywords[size_t(index)];
  return 1 + c.word.size() + (c.trailingBlank ? 1 : 0);
}

}  // namespace hotaru
