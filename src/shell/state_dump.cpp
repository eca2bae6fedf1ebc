/*
 * Turns GameState into one JSON object for automation. Plain fields are copied as they are,
 * Shift-JIS texts go through lossy UTF-8 conversion, value ranges become arrays, flag ranges
 * become lists of the numbers of the set flags, and fixed-size text buffers are cut at their first
 * zero byte. WaitsForPlayer reads many of the same fields to tell a driver when the next input is
 * expected. Neither function changes the state.
 */
#include "shell/state_dump.h"

#include <bit>
#include <string>

#include "common/sjis.h"
#include "platform/platform.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

using nlohmann::json;

// Counts set bits over n bytes; the global flags and the read marks are dumped as such totals
// rather than as lists.
int BitCount(const uint8_t* bytes, size_t n) {
  int count = 0;
  for (size_t i = 0; i < n; ++i) count += std::popcount(bytes[i]);
  return count;
}

// Reads at most max bytes and stops at the first zero, so a buffer filled to the end with no
// terminator still yields max characters.
std::string CString(const char* data, size_t max) {
  size_t n = 0;
  while (n < max && data[n]) ++n;
  return sjis::ToUtf8Lossy(std::string_view(data, n));
}

std::string Utf8(const std::string& sjisText) { return sjis::ToUtf8Lossy(sjisText); }

// A page line as the player reads it: blanks where nothing stands, trailing blanks dropped.
std::string PageLine(const std::array<uint8_t, kPageColumns>& line) {
  std::string sjisText;
  for (size_t col = 0; col < line.size();) {
    if (line[col] == 0) {
      sjisText += ' ';
      ++col;
      continue;
    }
    // A lead byte in the last column has no partner in this line and is kept alone; otherwise the
    // next byte is taken as its trail byte even when it is zero, rather than becoming a blank.
    bool pair = sjis::IsLeadByte(line[col]) && col + 1 < line.size();
    sjisText += char(line[col]);
    if (pair) sjisText += char(line[col + 1]);
    col += pair ? 2 : 1;
  }
  while (!sjisText.empty() && sjisText.back() == ' ') sjisText.pop_back();
  return Utf8(sjisText);
}

// Flag n sits in byte byteOffset + n/8 at bit n%8, lowest bit first; for example n = 10 is bit 2
// of the second byte. Flag numbers are counted from 0 within the range.
json SetFlags(const GameState& state, int byteOffset, int count) {
  json out = json::array();
  for (int n = 0; n < count; ++n)
    if (state.Vars.Flags[size_t(byteOffset + n / 8)] & (1u << (n % 8))) out.push_back(n);
  return out;
}

// Copies count consecutive entries of the shared value array, starting at the index where the
// range (V, P, S or G) begins.
json Values(const GameState& state, int first, int count) {
  json out = json::array();
  for (int i = 0; i < count; ++i) out.push_back(state.Vars.Values[size_t(first + i)]);
  return out;
}

}  // namespace

bool WaitsForPlayer(const GameState& state) {
  // A running effect outweighs every other condition: even a finished script or a closed window
  // reports false until the effect ends.
  if (state.EffectBusy) return false;
  const auto& s = state.Script;
  // The script counts as finished only once the start pass has run, it wants a new line, its
  // position has reached the end and no call is pending to return to.
  bool finished = !state.FirstPassPending && s.NeedNextLine && s.ScriptPos >= s.ScriptLength &&
                  s.CallDepth == 0;
  int mode = state.GameMode;
  // A click wait counts only once its timed pause has run out, and game modes 1, 4, 6 and 8 count
  // whatever else holds. The staff roll waits once its script is read to the end, unless an end
  // has been requested.
  return (state.ClickWait != 0 && state.TextWaitTicks == 0) || state.InteractionKind != 0 ||
         state.PromptKind != 0 || state.Text.BacklogOpen || state.SaveLoadScreen == 2 ||
         mode == 1 || mode == 4 || mode == 6 || mode == 8 || finished || state.WindowClosed ||
         (mode == kModeStaffRoll && s.ScriptPos >= s.ScriptLength && !state.Roll.EndRequest);
}

json DumpState(const GameState& state) {
  json j;
  const auto& s = state.Script;
  j["GameMode"] = state.GameMode;
  j["ClickWait"] = state.ClickWait;
  j["InteractionKind"] = state.InteractionKind;
  j["PromptKind"] = state.PromptKind;
  j["SkipState"] = state.SkipState;
  j["AutoLevel"] = state.AutoLevel;
  j["AutoDelay"] = state.AutoDelay;
  j["TextWaitTicks"] = state.TextWaitTicks;
  j["CharDelay"] = s.CharDelay;
  j["EffectBusy"] = state.EffectBusy;
  j["ScriptRunning"] = s.ScriptRunning;
  j["BacklogOpen"] = state.Text.BacklogOpen;
  j["SaveLoadScreen"] = state.SaveLoadScreen;
  j["ScriptName"] = Utf8(s.CurrentScriptName);
  j["ScriptPos"] = s.ScriptPos;
  j["ScriptLength"] = s.ScriptLength;
  j["CallDepth"] = s.CallDepth;
  j["PassCounter"] = state.PassCounter;
  j["TimerTicks"] = state.TimerTicks;
  // Time is the platform's tick count at the moment of the dump, not a field of the state, so two
  // dumps of the same state differ here.
  j["Time"] = ThePlatform().Ticks();
  j["QuitRequested"] = state.QuitRequested;
  j["CpuLevel"] = state.CpuLevel;
  j["WindowVisible"] = state.Text.WindowVisible;
  j["NovelLayout"] = state.Text.NovelLayout;
  j["NamePlateText"] = Utf8(state.Text.NamePlateText);
  j["TextCursor"] = {{"line", state.Text.TextCursor.Line}, {"column", state.Text.TextCursor.Column}};
  j["V"] = Values(state, kValueV, 1000);
  j["P"] = Values(state, kValueP, 1000);
  j["S"] = Values(state, kValueS, 1000);
  j["G"] = Values(state, kValueG, 10);
  j["E"] = SetFlags(state, kFlagBytesE, 1024);
  j["F"] = SetFlags(state, kFlagBytesF, 1024);
  j["T"] = SetFlags(state, kFlagBytesT, 10000);
  // What save0.dat keeps: E, the picture-seen flags and the area after them; the read marks.
  j["GlobalFlagCount"] = BitCount(state.Vars.Flags.data() + kFlagBytesE, kFlagBytesT);
  j["ReadMarkCount"] = BitCount(state.Text.ReadMarks.data(), state.Text.ReadMarks.size());
  json names = json::array();
  // Each of the ten name slots is read as a zero-terminated text of at most 32 bytes.
  for (int i = 0; i < 10; ++i) names.push_back(CString(state.NameSlots[size_t(i)].data(), 32));
  j["NameSlots"] = names;
  json page = json::array();
  for (const auto& line : state.Text.PageText) page.push_back(PageLine(line));
  j["PageText"] = page;
  json backlog = json::array();
  // The backlog is one flat byte array of fixed-size lines; only the first BacklogCount lines are
  // dumped, each cut at its first zero.
  for (int i = 0; i < state.Text.BacklogCount; ++i)
    backlog.push_back(CString(
        reinterpret_cast<const char*>(state.Text.Backlog.data()) + i * kBacklogLineSize,
        kBacklogLineSize));
  j["Backlog"] = backlog;
  j["CurrentMusicTrack"] = state.Vars.S(CurrentMusicTrack);
  j["LastVoice"] = Utf8(state.Sound.LastVoice);
  j["LoopEffectName"] = Utf8(state.Sound.LoopEffectName);
  j["Bg"] = Utf8(state.Layers.CurrentBgName);
  j["Figure"] = Utf8(state.Layers.CurrentFigureName);
  j["RightFigure"] = Utf8(state.Layers.CurrentRightFigureName);
  j["Face"] = Utf8(state.Layers.CurrentFaceName);
  j["FigureState"] = state.Vars.S(FigureState);

  // The player's input.
  j["Pointer"] = {state.Input.PointerX, state.Input.PointerY};
  j["ButtonStates"] = state.ButtonStates;
  j["HoveredButton"] = state.HoveredButton;
  j["ClickDebounce"] = state.ClickDebounce;
  j["PromptYes"] = state.Input.PromptYes;
  j["ToolbarEnabled"] = state.Input.ToolbarEnabled;
  j["MenuOpen"] = state.Input.MenuOpen;
  // The save and load screen, as it counts the slots.
  const SaveScreenState& saves = state.SaveScreen;
  j["SaveScreenMode"] = saves.SaveMode;
  j["SelectedSlot"] = saves.SelectedSlot;
  j["HoverTarget"] = saves.HoverTarget;
  j["DragArmed"] = saves.DragArmed;
  json used = json::array();
  json captions = json::object();
  // Slots are reported 1-based: the slot at index 0 appears as 1 in SlotUsed and under the key "1"
  // in SlotCaptions, and unused slots are left out of both.
  for (size_t i = 0; i < saves.SlotUsed.size(); ++i) {
    if (!saves.SlotUsed[i]) continue;
    used.push_back(i + 1);
    json texts = json::array();
    for (const std::string& text : saves.SlotCaption[i]) texts.push_back(Utf8(text));
    captions[std::to_string(i + 1)] = texts;
  }
  j["SlotUsed"] = used;
  j["SlotCaptions"] = captions;
  j["BacklogCount"] = state.Text.BacklogCount;
  j["BacklogScroll"] = state.Text.BacklogScroll;
  json choices = json::array();
  // Only the first ChoiceCount entries of the choice table are dumped, each cut at kChoiceTextSize
  // bytes or its first zero.
  for (int i = 0; i < state.Choice.ChoiceCount; ++i)
    choices.push_back(CString(state.Choice.ChoiceText[size_t(i)].data(), kChoiceTextSize));
  j["Choices"] = choices;
  j["HoveredChoice"] = state.Choice.HoveredChoice;
  j["CancelLabel"] = Utf8(state.Choice.CancelLabel);

  // Staff roll, ending scroll, animations and objects.
  const RollState& roll = state.Roll;
  j["RollLayout"] = roll.Layout;
  j["RollLine"] = roll.LineNo;
  j["RollColumn"] = roll.ColumnNo;
  j["RollWaitUntil"] = roll.WaitUntil;
  j["RollPanel"] = {roll.PanelX, roll.PanelY};
  j["ScrollY"] = state.EndingScroll.ScrollY;
  j["AnimName"] = Utf8(state.Anim.Name);
  j["AnimFrame"] = state.Anim.Frame;
  j["AnimDropped"] = state.Anim.Dropped;
  json objects = json::array();
  // Only allocated object slots are listed, each with its index and the size of its work bitmap.
  for (int n = 0; n < kObjectSlots; ++n) {
    const ObjectSlot& slot = state.Objects.Slots[size_t(n)];
    if (slot.Allocated)
      objects.push_back({{"slot", n}, {"width", slot.Work.Width}, {"height", slot.Work.Height}});
  }
  j["Objects"] = objects;
  j["FrameBuffer"] = state.Objects.HasFrameBuffer;
  return j;
}

}  // namespace hotaru
