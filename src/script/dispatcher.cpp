/*
 * Runs script commands by keyword index on the line held in the script's line buffer.
 * DispatchCommand picks the row of kCommands at that index, slices the argument after the sigil
 * and keyword according to the row's Arg rule, and calls the row's handler. The handler's
 * CommandResult tells the executor to fetch the next line, end the step, or handle LineBuffer
 * again after "if" rewrote it. Commands whose work belongs to a screen or the shell go through
 * Registered, which calls a handler from state.Tables.Commands.ByKeyword or traces and returns a
 * fallback result. Gra and Anim consume SkipRequest, and a close asked for during their effect is
 * asked only after it.
 */
#include "script/dispatcher.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "audio/sound.h"
#include "common/number_text.h"
#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/layers.h"
#include "platform/platform.h"
#include "script/command_table.h"
#include "script/executor.h"
#include "script/expression.h"
#include "script/picture_arguments.h"
#include "script/script_memory.h"
#include "script/special_effects.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "system/skip_auto.h"
#include "text/choices.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

// Where a command's argument begins: after the keyword and its blank; a keyword without a
// blank skips exactly one separator byte.
enum class Arg { None, AfterBlank, SkipSeparator };

// One row of the dispatch table. The rows must appear in the same order as kCommandKeywords,
// because DispatchCommand indexes kCommands with the keyword index that MatchCommand returns.
struct Command {
  std::string_view word;
  Arg arg;
  CommandHandler run;
};

// The text of LineBuffer up to its first NUL. strnlen bounds the scan by the buffer size, so a
// buffer with no NUL yields all of its bytes.
std::string_view Line(const GameState& state) {
  const auto& b = state.Script.LineBuffer;
  return std::string_view(reinterpret_cast<const char*>(b.data()),
                          strnlen(reinterpret_cast<const char*>(b.data()), b.size()));
}

// A command whose work lives in a higher layer: the handler registered for keyword k, or a
// trace line and `missing` until one is.
CommandResult Registered(GameState& state, int k, std::string_view arg, CommandResult missing,
                         std::string_view what = {}) {
  // A registered handler's result is returned unchanged, so the handler decides whether the step
  // ends. Without one, a level-3 trace names `what`, or the keyword itself when `what` is empty,
  // and the caller's fallback result is returned.
  if (const CommandHandler handler = state.Tables.Commands.ByKeyword[size_t(k)])
    return handler(state, arg);
  Trace(state.Services.Trace, 3,
        "not yet: " + std::string(what.empty() ? kCommandKeywords[size_t(k)].word : what));
  return missing;
}

// The window was asked to close while an effect held it: the shell's close question now; on OK
// the main loop closes the window at its next pass.
void AskCloseAfterEffect(GameState& state) {
  // With no close question installed, nothing happens; callers then reset SkipRequest, so the
  // request is dropped.
  const auto ask = state.Tables.Commands.AskToQuit;
  if (ask && ask(state)) state.QuitRequested = true;
}

// SkipRequest 1 only ends the step. SkipRequest 2 also asks the close question. Any value is reset
// to 0, so it does not carry over to the next picture. Example: SkipRequest 2 during the
// transition leads to AskCloseAfterEffect, then EndStep, and SkipRequest becomes 0.
CommandResult Gra(GameState& state, std::string_view arg) {
  state.Layers.NoUpdate = false;
  ShowPicture(state, ParsePictureArgument(arg));
  CommandResult result = CommandResult::NextLine;
  if (state.SkipRequest == 1) result = CommandResult::EndStep;
  if (state.SkipRequest == 2) {
    AskCloseAfterEffect(state);
    result = CommandResult::EndStep;
  }
  state.SkipRequest = 0;
  return result;
}

CommandResult Grb(GameState& state, std::string_view arg) {
  // Same as gra except that NoUpdate is set. No skip request is read or cleared here, and the step
  // goes on.
  state.Layers.NoUpdate = true;
  ShowPicture(state, ParsePictureArgument(arg));
  return CommandResult::NextLine;
}

CommandResult Music(GameState& state, std::string_view arg) {
  SetMusic(state, ParseLenientInt(arg));
  return CommandResult::NextLine;
}

CommandResult Voice(GameState& state, std::string_view) {
  // The variant comes from G1 (the first voice) or G2 (the second).
  const VoiceCall voice = ParseVoiceCall(Line(state));
  // ParseVoiceCall reads the whole line, not the argument, because it uses fixed offsets from the
  // line start. Example: for "*voice2 X", line[6] is '2', the name starts at 8 and the variant
  // comes from G2.
  const int32_t g = state.Vars.Values[size_t(kValueG + (voice.Second ? 2 : 1))];
  PlayVoiceWithVariant(state, voice.Name, VoiceVariantLetter(voice.Second, g));
  return CommandResult::NextLine;
}

CommandResult Go(GameState& state, std::string_view arg) {
  GotoLabel(state, arg);
  return CommandResult::NextLine;
}

CommandResult Clrb(GameState& state, std::string_view arg) {
  const ClearFiguresRequest clear = ParseClearFiguresArgument(arg);
  ClearFigures(state, clear.Side, clear.Transition);
  return CommandResult::NextLine;
}

CommandResult Select(GameState& state, std::string_view) {
  // NeedNextLine makes the next executor step begin by fetching a line instead of typing.
  StopSkipAndAuto(state, false);
  state.Script.NeedNextLine = true;
  OfferChoice(state);
  return CommandResult::EndStep;
}

CommandResult Clickmap(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, false);
  OfferHotAreas(state, arg);
  return CommandResult::EndStep;
}

CommandResult Switch(GameState& state, std::string_view arg) {
  SwitchTo(state, arg);
  return CommandResult::EndStep;
}

CommandResult Chain(GameState& state, std::string_view arg) {
  ChainScript(state, arg);
  return CommandResult::EndStep;
}

CommandResult WaitVoiceEnd(GameState& state, std::string_view) {
  // With no sound device the wait flag stays unset, so only the step ends.
  if (state.SoundDevicePresent) state.WaitVoiceEnd = true;
  return CommandResult::EndStep;
}

CommandResult String(GameState& state, std::string_view arg) {
  // A slot digit, a blank, the text. The slot holds 31 bytes and its NUL.
  if (arg.empty() || arg[0] < '0' || arg[0] > '9') {
    Trace(state.Services.Trace, 3, "string: no name slot " + std::string(arg.substr(0, 1)));
    return CommandResult::NextLine;
  }
  std::string_view text = arg.size() > 2 ? arg.substr(2) : std::string_view();
  auto& slot = state.NameSlots[size_t(arg[0] - '0')];
  // Zero-filling the slot first and copying at most size-1 bytes keeps the slot NUL-ended. Longer
  // text is cut.
  slot.fill(0);
  std::memcpy(slot.data(), text.data(), std::min(text.size(), slot.size() - 1));
  return CommandResult::NextLine;
}

CommandResult Calc(GameState& state, std::string_view arg) {
  Assign(state, arg);
  return CommandResult::NextLine;
}

CommandResult If(GameState& state, std::string_view arg) {
  // A false condition ignores the rest of the line and ends the step.
  if (!Test(state, arg)) return CommandResult::EndStep;
  // Past the ")" (within 200 bytes) and the blanks after it.
  size_t close = arg.substr(0, 200).find(')');
  if (close == std::string_view::npos) return CommandResult::EndStep;
  size_t p = close + 1;
  while (p < arg.size() && arg[p] == ' ') ++p;
  // rest is copied into a std::string because arg points into LineBuffer, which is zeroed just
  // below.
  std::string rest(arg.substr(p));
  // A rest that starts with a sigil is written into LineBuffer, and LineReplaced makes the
  // executor handle it as a line of its own. Example: "*if (...) *gra bg" becomes "*gra bg". Any
  // other rest is taken as a label to jump to.
  if (!rest.empty() && (rest[0] == '*' || rest[0] == '@' || rest[0] == '!')) {
    auto& buf = state.Script.LineBuffer;
    std::fill(buf.begin(), buf.end(), 0);
    std::memcpy(buf.data(), rest.data(), std::min(rest.size(), buf.size() - 1));
    return CommandResult::LineReplaced;
  }
  GotoLabel(state, rest);
  return CommandResult::EndStep;
}

CommandResult Ptset(GameState& state, std::string_view arg) {
  // "x1,y1,x2,y2,x,y", each an expression.
  int v[6] = {};
  // Each field is evaluated from its start to the end of the line. Fields that are missing stay 0.
  // Example: "1,2,3" gives 1,2,3,0,0,0, because the loop stops at the first search that finds no
  // comma.
  size_t start = 0;
  for (int i = 0; i < 6; ++i) {
    v[i] = Evaluate(state, arg.substr(start));
    const size_t comma = arg.find(',', start);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  PutPart(state, {v[0], v[1], v[2], v[3], v[4], v[5]});
  return CommandResult::NextLine;
}

CommandResult Call(GameState& state, std::string_view arg) {
  CallScript(state, arg);
  return CommandResult::EndStep;
}

CommandResult End(GameState& state, std::string_view) {
  ReturnToCaller(state);
  return CommandResult::EndStep;
}

CommandResult Mode(GameState& state, std::string_view arg) {
  // Any nonzero value turns on the novel layout, hides a visible window and refreshes the screen.
  // Zero only clears the flag.
  int32_t n = ParseLenientInt(arg);
  state.Text.NovelLayout = n != 0;
  if (n != 0) {
    if (state.Text.WindowVisible) HideWindow(state);
    RefreshScreen(state);
  }
  state.Script.NeedNextLine = true;
  return CommandResult::EndStep;
}

CommandResult Load(GameState& state, std::string_view arg) {
  // Both stop skip and auto. Without a registered handler, load ends the step while save goes on
  // to the next line.
  StopSkipAndAuto(state, false);
  return Registered(state, kCmdLoad, arg, CommandResult::EndStep);
}

CommandResult Save(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, false);
  return Registered(state, kCmdSave, arg, CommandResult::NextLine);
}

CommandResult GameInit(GameState& state, std::string_view) {
  ClearStoryFlagsAndValues(state);
  ClearFlagSpace(state, FlagSpace::T);
  return CommandResult::NextLine;
}

CommandResult WinClose(GameState& state, std::string_view) {
  // In the novel layout the window is left as it is.
  if (!state.Text.NovelLayout && state.Text.WindowVisible) HideWindow(state);
  return CommandResult::NextLine;
}

CommandResult Special(GameState& state, std::string_view arg) {
  RunSpecialEffect(state, arg);
  return CommandResult::EndStep;
}

// The count of cleared games lives in the settings of the maker's other title (the shell).
CommandResult GameClear(GameState& state, std::string_view arg) {
  return Registered(state, kCmdGameClr, arg, CommandResult::NextLine);
}

CommandResult PartsLoad(GameState& state, std::string_view arg) {
  LoadOverlaySheet(state, arg);
  return CommandResult::NextLine;
}

CommandResult Nothing(GameState&, std::string_view) {
  return CommandResult::NextLine;
}

CommandResult Mark(GameState& state, std::string_view arg) {
  // Only read marks 0 to 80000 are recorded; any other value is ignored.
  int32_t n = ParseLenientInt(arg);
  if (n >= 0 && n <= 80000) MarkRead(state, n);
  return CommandResult::NextLine;
}

CommandResult GetMaxCommand(GameState& state, std::string_view arg) {
  GetMax(state, arg);
  return CommandResult::NextLine;
}

CommandResult Fix(GameState& state, std::string_view) {
  // Points both the compose surface and the screen surface at the platform window's surface and
  // zeroes FigureState.
  state.Layers.ComposeSurface = ThePlatform().WindowSurface();
  state.Vars.S(FigureState) = 0;
  state.Layers.ScreenSurface = state.Layers.ComposeSurface;
  return CommandResult::NextLine;
}

CommandResult SleepCommand(GameState& state, std::string_view arg) {
  // Blocks the thread for the given milliseconds. Zero or a negative value does nothing.
  int32_t ms = ParseLenientInt(arg);
  if (ms > 0) ThePlatform().Sleep(uint32_t(ms));
  (void)state;
  return CommandResult::NextLine;
}

CommandResult Update(GameState& state, std::string_view) {
  RefreshScreen(state);
  return CommandResult::NextLine;
}

CommandResult Direct(GameState& state, std::string_view arg) {
  const DirectRequest direct = ParseDirectArgument(arg);
  ShowDirect(state, direct.Name, direct.Milliseconds, direct.X, direct.Y);
  return CommandResult::NextLine;
}

CommandResult Break(GameState& state, std::string_view) {
  StopSkipAndAuto(state, true);
  return CommandResult::EndStep;
}

CommandResult WinOpen(GameState& state, std::string_view) {
  ShowWindow(state);
  return CommandResult::NextLine;
}

CommandResult Title(GameState& state, std::string_view arg) {
  state.SaveTitle = std::string(arg.substr(0, 63));
  return CommandResult::NextLine;
}

CommandResult Backto(GameState& state, std::string_view) {
  // ScriptPos already lies past this line's NUL (FetchLine moved it), so the stored position is
  // the line after backto.
  state.Vars.S(BacktoPosition) = state.Script.ScriptPos;
  return CommandResult::NextLine;
}

CommandResult Shake(GameState& state, std::string_view arg) {
  ShakeWindow(state, arg);
  return CommandResult::EndStep;
}

CommandResult Cjmp(GameState& state, std::string_view arg) {
  auto& s = state.Script;
  // With no argument the branch number comes from G1.
  int32_t k = arg.empty() ? state.Vars.Values[size_t(kValueG + 1)] : Evaluate(state, arg);
  // The block ends two bytes past the first line starting with "}" found from ScriptPos, or at the
  // script's end when there is none.
  int32_t end = FindLineStarting(state, s.ScriptPos, '}');
  end = end == kNoLine ? s.ScriptLength : end + 2;
  // Branch k, counted from 0, is the k-th line starting with "{" before that end, and execution
  // resumes two bytes past it. With fewer heads it jumps to the end. Example: with heads at 100
  // and 150 before an end at 300, k=1 gives 152. A negative k leaves ScriptPos where it is.
  if (k >= 0) {
    int32_t target = end;
    int32_t p = s.ScriptPos;
    for (int32_t i = 0;; ++i) {
      int32_t head = FindLineStarting(state, p, '{');
      if (head >= end) break;
      if (i == k) {
        target = head + 2;
        break;
      }
      p = head + 1;
    }
    s.ScriptPos = target;
  }
  s.NeedNextLine = true;
  return CommandResult::NextLine;
}

CommandResult Subtitle(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, false);
  // The comma is sought only in the first 50 bytes. Without one, the whole argument is the first
  // text and the second is empty.
  size_t comma = arg.substr(0, 50).find(',');
  std::string_view first = arg.substr(0, comma);
  std::string_view second = comma == std::string_view::npos ? std::string_view() : arg.substr(comma + 1);
  ShowTitleCard(state, first, second);
  // WindowVisible is cleared directly after the title card; HideWindow is not called.
  state.Text.WindowVisible = false;
  return CommandResult::EndStep;
}

CommandResult Se(GameState& state, std::string_view arg) {
  PlayNamedSound(state, arg);
  return CommandResult::NextLine;
}

CommandResult SeOff(GameState& state, std::string_view) {
  StopLoopEffect(state);
  return CommandResult::NextLine;
}

// Closing the main window (through its close question) is the shell's.
CommandResult ExitGame(GameState& state, std::string_view arg) {
  return Registered(state, kCmdExitGame, arg, CommandResult::EndStep);
}

CommandResult Rec(GameState& state, std::string_view) {
  // Zeroes S031, clears the story flags and values, and records the current script's name as the
  // scene name.
  state.Vars.S(31) = 0;
  ClearStoryFlagsAndValues(state);
  state.SceneName = state.Script.CurrentScriptName;
  return CommandResult::NextLine;
}

CommandResult TwSet(GameState& state, std::string_view arg) {
  // Any nonzero value shows the window and sets the indicator to 1; zero clears both.
  int32_t n = ParseLenientInt(arg);
  state.Text.WindowVisible = n != 0;
  state.Vars.S(IndicatorShown) = n != 0 ? 1 : 0;
  return CommandResult::NextLine;
}

CommandResult Exit(GameState& state, std::string_view arg) {
  // Outside scene viewing, exit only ends the step.
  if (!state.SceneViewing) return CommandResult::EndStep;
  HideWindow(state);
  state.SceneViewing = false;
  // The way back into the gallery belongs to the gallery.
  return Registered(state, kCmdExit, arg, CommandResult::EndStep, "exit (gallery)");
}

CommandResult Scroll(GameState& state, std::string_view arg) {
  ScrollPicture(state, ParseScrollArgument(arg));
  return CommandResult::EndStep;
}

// The commands of the special screens: their screens register the handlers.
#define SCREEN(name, index, missing)                              \
  CommandResult name(GameState& state, std::string_view arg) {    \
    return Registered(state, index, arg, CommandResult::missing); \
  }
// Each expands to a handler that passes its keyword index and fallback result to Registered.
SCREEN(SelTree, kCmdSelTree, EndStep)
SCREEN(MapSel, kCmdMapSel, EndStep)
SCREEN(Roll, kCmdRoll, EndStep)
SCREEN(SetName, kCmdSetName, EndStep)
SCREEN(Viewer, kCmdViewer, EndStep)
SCREEN(Obj, kCmdObj, NextLine)
SCREEN(SRoll, kCmdSRoll, EndStep)
SCREEN(Kaisou, kCmdKaisou, EndStep)
#undef SCREEN

// An animation holds the window as a transition does: a close asked meanwhile is asked after it.
CommandResult Anim(GameState& state, std::string_view arg) {
  // The registered handler's result is kept. Afterwards a pending close request is asked, and
  // SkipRequest is cleared whatever its value.
  const CommandResult result = Registered(state, kCmdAnim, arg, CommandResult::EndStep);
  if (state.SkipRequest == 2) AskCloseAfterEffect(state);
  state.SkipRequest = 0;
  return result;
}

// Each wrapper stops skip and auto before its screen. roll and viewer pass true, mapsel and
// setname pass false.
CommandResult MapSelCommand(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, false);
  return MapSel(state, arg);
}

CommandResult RollCommand(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, true);
  return Roll(state, arg);
}

CommandResult ViewerCommand(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, true);
  return Viewer(state, arg);
}

CommandResult SetNameCommand(GameState& state, std::string_view arg) {
  StopSkipAndAuto(state, false);
  return SetName(state, arg);
}

// In keyword order: the index is the keyword's place in the command table.
constexpr Command kCommands[] = {
    {"gra", Arg::AfterBlank, Gra},
    {"music", Arg::AfterBlank, Music},
    {"voice", Arg::None, Voice},
    {"go", Arg::AfterBlank, Go},
    {"clrb", Arg::SkipSeparator, Clrb},
    {"select", Arg::None, Select},
    {"clickmap", Arg::AfterBlank, Clickmap},
    {"switch", Arg::SkipSeparator, Switch},
    {"chain", Arg::AfterBlank, Chain},
    {"wait_v_end", Arg::None, WaitVoiceEnd},
    {"string", Arg::AfterBlank, String},
    {"calc", Arg::AfterBlank, Calc},
    {"if", Arg::AfterBlank, If},
    {"ptset", Arg::AfterBlank, Ptset},
    {"call", Arg::AfterBlank, Call},
    {"end", Arg::None, End},
    {"mode", Arg::AfterBlank, Mode},
    {"load", Arg::None, Load},
    {"gameinit", Arg::None, GameInit},
    {"grb", Arg::AfterBlank, Grb},
    {"win_close", Arg::None, WinClose},
    {"special", Arg::AfterBlank, Special},
    {"gameclr", Arg::None, GameClear},
    {"partsload", Arg::AfterBlank, PartsLoad},
    {"movie", Arg::AfterBlank, Nothing},
    {"mark", Arg::AfterBlank, Mark},
    {"get_max", Arg::AfterBlank, GetMaxCommand},
    {"fix", Arg::None, Fix},
    {"sleep", Arg::AfterBlank, SleepCommand},
    {"seltree", Arg::SkipSeparator, SelTree},
    {"update", Arg::None, Update},
    {"direct", Arg::AfterBlank, Direct},
    {"save", Arg::None, Save},
    {"break", Arg::None, Break},
    {"win_open", Arg::None, WinOpen},
    {"title", Arg::AfterBlank, Title},
    {"backto", Arg::None, Backto},
    {"mapsel", Arg::None, MapSelCommand},
    {"return", Arg::AfterBlank, Nothing},
    {"roll", Arg::AfterBlank, RollCommand},
    {"anim", Arg::AfterBlank, Anim},
    {"shake", Arg::SkipSeparator, Shake},
    {"cjmp", Arg::SkipSeparator, Cjmp},
    {"setname", Arg::None, SetNameCommand},
    {"subtitle", Arg::SkipSeparator, Subtitle},
    {"viewer", Arg::SkipSeparator, ViewerCommand},
    {"se", Arg::AfterBlank, Se},
    {"seloop", Arg::AfterBlank, Se},
    {"seoff", Arg::None, SeOff},
    {"exitgame", Arg::None, ExitGame},
    {"rec", Arg::None, Rec},
    {"tw_set", Arg::AfterBlank, TwSet},
    {"exit", Arg::None, Exit},
    {"obj_", Arg::None, Obj},
    {"sroll", Arg::None, SRoll},
    {"scroll", Arg::AfterBlank, Scroll},
    {"kaisou", Arg::None, Kaisou},
};
// The table and the keyword list must have the same length.
static_assert(std::size(kCommands) == kCommandKeywords.size());

// Compares each row's word with the keyword at the same index at compile time.
constexpr bool TableMatchesKeywords() {
  for (size_t i = 0; i < kCommandKeywords.size(); ++i)
    if (kCommands[i].word != kCommandKeywords[i].word) return false;
  return true;
}
static_assert(TableMatchesKeywords(), "handlers must follow the keyword order");

}  // namespace

CommandResult DispatchCommand(GameState& state, int k) {
  // An index outside the table runs nothing and moves to the next line.
  if (k < 0 || size_t(k) >= std::size(kCommands)) return CommandResult::NextLine;
  const Command& c = kCommands[size_t(k)];
  std::string_view line = Line(state);
  // The offset counts the sigil byte and the keyword, plus one separator for AfterBlank and
  // SkipSeparator. Example: for "*gra bg01" the offset is 1+3+1=5, so the argument is "bg01".
  size_t offset = 1 + c.word.size();
  if (c.arg == Arg::AfterBlank || c.arg == Arg::SkipSeparator) ++offset;
  // "obj_" hands over the text right after its keyword.
  if (c.word == "obj_") offset = 1 + c.word.size();
  // An offset at or past the line's end gives an empty argument. Example: "*go" alone passes "".
  std::string_view arg = offset < line.size() ? line.substr(offset) : std::string_view();
  return c.run(state, arg);
}

}  // namespace hotaru
