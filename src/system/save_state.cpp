/*
 * Maps each field of a SaveFile onto its place in GameState through one list, MapSave, which a
 * Mapper walks in either direction: CaptureSave builds a record from the state and RestoreSave
 * writes a record back into it. The Mapper overload is picked by the field's type: same-typed
 * values, an int stored for a bool, a character array for a string, and spans that Part cuts out
 * of larger state arrays. The steps that differ by direction, the resume position and the script
 * length, branch on Restoring inside the list, and CaptureSave adds the header after the walk.
 */
#include "system/save_state.h"

#include <algorithm>
#include <span>

#include "shell/game_state.h"

namespace hotaru {
namespace {

enum class Direction { Capture, Restore };

// One field of the file and its place in the state, copied the way `d` says.
class Mapper {
 public:
  explicit Mapper(Direction d) : d_(d) {}
  bool Restoring() const { return d_ == Direction::Restore; }

  // Same-typed values copy in the direction the Mapper was built with; Copy holds that one branch
  // for both this overload and the whole-array one.
  void operator()(int32_t& stored, int32_t& live) const { Copy(stored, live); }
  // An int in the file stands for a bool in the state: any non-zero value restores as true, and
  // capturing writes exactly 1 or 0.
  void operator()(int32_t& stored, bool& live) const {
    if (Restoring())
      live = stored != 0;
    else
      stored = live ? 1 : 0;
  }
  // A fixed character field of the file against a std::string in the state; NameText reads the
  // field and SetNameField fills it, one for each direction.
  template <size_t N>
  void operator()(std::array<char, N>& stored, std::string& live) const {
    if (Restoring())
      live = NameText(stored);
    else
      SetNameField(stored, live);
  }
  // Blocks of the same size: byte areas, value ranges, fixed arrays.
  template <class T, size_t N>
  void operator()(std::array<T, N>& stored, std::span<T, N> live) const {
    // Both sides have the same static size N, so each copy moves exactly N elements.
    if (Restoring())
      std::copy(stored.begin(), stored.end(), live.begin());
    else
      std::copy(live.begin(), live.end(), stored.begin());
  }
  template <class T, size_t N>
  void operator()(std::array<T, N>& stored, std::array<T, N>& live) const {
    Copy(stored, live);
  }

 private:
  template <class T>
  void Copy(T& stored, T& live) const {
    if (Restoring())
      live = stored;
    else
      stored = live;
  }
  Direction d_;
};

// A fixed-size view of N elements of c starting at index `from`, so a slice of a larger state
// array can face a whole file array; e.g. Part<128>(vars.Flags, kFlagBytesF) covers
// Flags[kFlagBytesF] through Flags[kFlagBytesF + 127].
template <size_t N, class Container>
auto Part(Container& c, size_t from) {
  return std::span<typename Container::value_type, N>(c.data() + from, N);
}

// The list. `s` is only written when restoring.
void MapSave(SaveFile& f, GameState& s, const Mapper& map) {
  auto& vars = s.Vars;
  map(f.StoryFlags, Part<128>(vars.Flags, kFlagBytesF));
  map(f.SaveTable, vars.SaveTable);
  // V and S values are two windows of the same Values array: 1000 entries from kValueV and 200
  // from kValueS.
  map(f.Values, Part<1000>(vars.Values, kValueV));
  map(f.SystemValues, Part<200>(vars.Values, kValueS));
  map(f.ReadMarks, s.Text.ReadMarks);
  map(f.TFlags, Part<1250>(vars.Flags, kFlagBytesT));

  SaveRegisters& g = f.Registers;
  ScriptState& script = s.Script;
  map(g.CallDepth, script.CallDepth);
  // One return position per entry of the file's array; the state's CallStack is indexed the same
  // way, so it must hold at least that many entries.
  for (size_t i = 0; i < g.ReturnPositions.size(); ++i)
    map(g.ReturnPositions[i], script.CallStack[i].Position);
  map(g.WindowVisible, s.Text.WindowVisible);
  map(g.TextWaitTicks, s.TextWaitTicks);
  map(g.CharDelay, script.CharDelay);
  map(g.ClickWait, s.ClickWait);
  map(g.GameMode, s.GameMode);
  map(g.NoUpdate, s.Layers.NoUpdate);
  map(g.EngineFlag, s.StoredEngineFlag);
  map(g.CursorColumn, s.Text.TextCursor.Column);
  map(g.CursorLine, s.Text.TextCursor.Line);
  map(g.LargeFont, s.Text.LargeFont);
  map(g.TextColour, s.Text.TextColour);
  map(g.BacklogCount, s.Text.BacklogCount);
  map(g.BacklogWritePos, s.Text.BacklogWritePos);
  map(g.ScriptRunning, script.ScriptRunning);
  map(g.NeedNextLine, script.NeedNextLine);
  map(g.LineStart, script.LineStart);
  if (map.Restoring()) {
    // The reload of the script by name sets ScriptPos and ScriptLength anew; LoadGame then puts
    // the resume position back.
    script.ScriptPos = g.ResumePos;
  } else {
    // Capture stores where the script should resume, which while a choice is open is not ScriptPos
    // itself.
    g.ResumePos = ResumePosition(s);
    g.ScriptLength = script.ScriptLength;
  }
  map(g.LinePos, script.LinePos);
  map(g.NovelLayout, s.Text.NovelLayout);
  map(g.PageEmpty, s.Text.PageEmpty);

  // Only the first 12000 entries of the state's Backlog go into the file.
  map(f.Backlog, Part<12000>(s.Text.Backlog, 0));
  map(f.Line, script.LineBuffer);

  SaveNames& n = f.Names;
  // Each call stack entry's name pairs with its return position above, index for index.
  for (size_t i = 0; i < n.CallStack.size(); ++i) map(n.CallStack[i], script.CallStack[i].Name);
  map(n.StartScript, script.StartScriptName);
  map(n.CurrentScript, script.CurrentScriptName);
  map(n.Bg, s.Layers.CurrentBgName);
  map(n.Figure, s.Layers.CurrentFigureName);
  map(n.Face, s.Layers.CurrentFaceName);
  map(n.RightFigure, s.Layers.CurrentRightFigureName);
  map(n.Scene, s.SceneName);
  map(n.LoopEffect, s.Sound.LoopEffectName);
  map(n.LastVoice, s.Sound.LastVoice);
  map(n.NamePlate, s.Text.NamePlateText);

  map(f.NameSlots, s.NameSlots);
  map(f.PageText, s.Text.PageText);
  map(f.PageColours, s.Text.PageColours);
}

}  // namespace

// With no choice open the save resumes at ScriptPos. Otherwise S(BacktoPosition) wins when
// non-zero, else LineStart, so a load runs the offering line again; e.g. a choice whose line
// starts at 500, with BacktoPosition 0, resumes at 500.
int32_t ResumePosition(const GameState& state) {
  if (state.InteractionKind == kInteractionNone) return state.Script.ScriptPos;
  const int32_t backto = state.Vars.S(BacktoPosition);
  return backto != 0 ? backto : state.Script.LineStart;
}

SaveFile CaptureSave(const GameState& state, const CalendarTime& when) {
  SaveFile file;
  // Capturing only reads the state; the one list serves both ways.
  MapSave(file, const_cast<GameState&>(state), Mapper(Direction::Capture));
  // The header is built after the walk, from V900, SaveTitle and whether GameMode is the map mode;
  // the list itself never touches it.
  file.Header =
      FormatSaveHeader(when, state.Vars.Values[900], state.SaveTitle, state.GameMode == kModeMap);
  return file;
}

void RestoreSave(GameState& state, const SaveFile& file) {
  // The Restore Mapper only writes into the state, so the record is only read despite the cast.
  MapSave(const_cast<SaveFile&>(file), state, Mapper(Direction::Restore));
}

}  // namespace hotaru
