/*
 * Runs the staff roll. The "roll" command loads the script roll<n> into the main script buffer and
 * switches to staff roll mode. Each idle step then reads lines until one known command has run.
 * Text lines go into TextSource and CharCodes, and put and era play the layout's effect frame by
 * frame. The end command or a mouse press sets EndRequest, and EndRoll then restores script mode
 * and returns to the caller.
 */
#include "modes/staff_roll/staff_roll.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "common/number_text.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/glyphs.h"
#include "graphics/layers.h"
#include "graphics/surface_ops.h"
#include "modes/staff_roll/roll_panel.h"
#include "modes/staff_roll/roll_script.h"
#include "platform/platform.h"
#include "script/picture_arguments.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "system/screens.h"

namespace hotaru {
namespace {

// Each idle step sleeps this long while a click wait or a timed wait is pending.
constexpr uint32_t kRollPauseMs = 100;
constexpr uint32_t kEffectFrameMs = 60;
constexpr uint32_t kFadeFrameMs = 40;
// Layouts 1 and 5 step k over every slot: the last slot (95) takes its last size at k = 105 in
// layout 1 and 107 in layout 5.
constexpr int kSlotEffectLastK = 108;

// The roll's text: ＭＳ 明朝, 24 pixels, bold, white on black.
const TextStyle kRollTextStyle{kFaceMincho, true, kRollCell, true};

bool StripLayout(int layout) {
  return layout == 1 || layout == 5;
}

// The text source's shape follows the layout, so it must be prepared again whenever Layout
// changes.
void PrepareTextSource(RollState& roll) {
  if (StripLayout(roll.Layout))
    roll.TextSource.Resize(kRollCell, kRollCell * kRollSlots);
  else
    roll.TextSource.Resize(kRollTextWidth, kRollTextHeight);
}

void TraceRoll(GameState& state, std::string_view command, std::string_view arg) {
  if (!state.Services.Trace) return;
  TraceEvent(state.Services.Trace, "roll",
             {{"command", std::string(command)}, {"arg", sjis::ToUtf8Lossy(arg)}});
}

// The panel presented on the window: background, shadow and text.
void PresentPanel(GameState& state) {
  RollState& roll = state.Roll;
  ComposeRollPanel(state.Layers.BgSurface, roll.PanelX, roll.PanelY, roll.PanelText, roll.Panel);
  DrawOnWindow(roll.Panel, roll.PanelX, roll.PanelY);
  PresentWindow();
}

// One step of an effect: presented, then a frame of the effect's period.
bool NextFrame(GameState& state, uint32_t periodMs) {
  PresentPanel(state);
  WaitFrame(state, periodMs);
  // Returns false when the roll should stop; the effect then ends at once, without its remaining
  // frames.
  return !state.Roll.EndRequest && !ThePlatform().TerminateRequested();
}

void RunEffect(GameState& state, bool appear) {
  RollState& roll = state.Roll;
  StartFrameClock(state);
  switch (roll.Layout) {
    case 1: {
      const Bitmap zoom = BuildZoomStrip(roll.TextSource, roll.CharCodes);
      // Appearing steps k from 2 to 108, and disappearing from 108 down to 1; a frame is shown and
      // waited for only when some cell changed, so steps that reach no filled slot take no time.
      for (int step = 0; step < (appear ? kSlotEffectLastK - 1 : kSlotEffectLastK); ++step) {
        const int k = appear ? 2 + step : kSlotEffectLastK - step;
        if (DrawZoomStep(zoom, roll.CharCodes, k, roll.PanelText) &&
            !NextFrame(state, kEffectFrameMs))
          return;
      }
      // The smallest size would stay in every cell: the panel is left empty instead.
      if (!appear) {
        roll.PanelText.Fill(0);
        PresentPanel(state);
      }
      break;
    }
    case 2:
      // Appearing runs v from 79 down to full size at 0 (80 frames); disappearing runs from 0 to
      // 80 (81 frames).
      for (int v = appear ? 79 : 0; appear ? v >= 0 : v <= 80; v += appear ? -1 : 1) {
        DrawBlockZoom(roll.TextSource, v, roll.PanelText);
        if (!NextFrame(state, kEffectFrameMs)) return;
      }
      break;
    case 3:
      // Appearing grows each band from 1 row to 24; disappearing runs v from 95 down to 0.
      for (int v = appear ? 1 : 95; appear ? v <= 24 : v >= 0; v += appear ? 1 : -1) {
        DrawLineRoll(roll.TextSource, v, roll.PanelText);
        if (!NextFrame(state, kEffectFrameMs)) return;
      }
      break;
    case 4:
      // 32 frames of 40 ms each way, the grey moving by 8 between 0 and 248.
      for (int g = appear ? 0 : 248; appear ? g <= 248 : g >= 0; g += appear ? 8 : -8) {
        DrawFade(roll.TextSource, g, roll.PanelText);
        if (!NextFrame(state, kFadeFrameMs)) return;
      }
      break;
    case 5:
      for (int step = 0; step < (appear ? kSlotEffectLastK - 1 : kSlotEffectLastK); ++step) {
        const int k = appear ? 2 + step : kSlotEffectLastK - step;
        if (DrawCornerWipeStep(roll.TextSource, roll.CharCodes, k, roll.PanelText) &&
            !NextFrame(state, kEffectFrameMs))
          return;
      }
      break;
    default:
      break;
  }
  if ((appear && roll.Layout != 3 && roll.Layout != 4) || (!appear && roll.Layout == 2)) {
    roll.LineNo = 0;
    roll.ColumnNo = 0;
  }
}

void DrawTextLine(GameState& state, std::string_view text) {
  RollState& roll = state.Roll;
  if (StripLayout(roll.Layout)) {
    bool lost = false;
    for (const RollCharacter& c : SplitRollText(text)) {
      const int slot = kRollColumns * roll.LineNo + roll.ColumnNo;
      // The column moves on even when the slot is out of range.
      ++roll.ColumnNo;
      if (slot < 0 || slot >= kRollSlots) {
        lost = true;
        continue;
      }
      roll.CharCodes[size_t(slot)] = c.code;
      // A blank keeps code 0 in its slot and draws nothing, yet takes its place.
      if (c.code == 0) continue;
      // The cell is overwritten with a newly made 24x24 bitmap before the glyph is drawn, so a
      // character there earlier does not show through.
      CopyRect(roll.TextSource, 0, kRollCell * slot, Bitmap(kRollCell, kRollCell), 0, 0, kRollCell,
               kRollCell);
      DrawText(state, roll.TextSource, 0, kRollCell * slot, c.bytes, kRollTextStyle, 0xFFFFFF);
    }
    if (lost) Trace(state.Services.Trace, 3, "roll: characters past the 96th left out");
    roll.ColumnNo = 0;
  } else if (roll.LineNo >= 0 && roll.LineNo < kRollLines) {
    const int y = kRollCell * roll.LineNo;
    CopyRect(roll.TextSource, 0, y, Bitmap(kRollTextWidth, kRollCell), 0, 0, kRollTextWidth,
             kRollCell);
    DrawText(state, roll.TextSource, 0, y, text, kRollTextStyle, 0xFFFFFF);
  } else {
    Trace(state.Services.Trace, 3, "roll: lines past the 8th left out");
  }
  ++roll.LineNo;
}

void EndRoll(GameState& state) {
  TraceRoll(state, "end", "");
  // Darkening or sepia set by the roll is turned off before the script resumes.
  state.Vars.S(ColourEffect) = 0;
  state.Roll = RollState{};
  // The click that ended the roll answered its click wait too.
  state.ClickWait = 0;
  SetGameMode(state, kModeScript);
  ReturnToCaller(state);
}

void RunCommand(GameState& state, const RollLine& line) {
  RollState& roll = state.Roll;
  // "end" is traced where the roll ends, whatever ends it.
  if (line.command != RollCommand::End)
    TraceRoll(state,
              line.command == RollCommand::Unknown ? line.keyword : RollCommandName(line.command),
              line.argument);
  switch (line.command) {
    case RollCommand::Gra:
      ShowPicture(state, ParsePictureArgument(line.argument));
      state.SkipRequest = 0;
      break;
    case RollCommand::Music:
      SetMusic(state, line.first);
      break;
    case RollCommand::Pos:
      roll.PanelX = line.first;
      roll.PanelY = line.second;
      break;
    case RollCommand::Wait:
      // The number is in tenths of a second, measured from the roll's Start and not from this
      // command: "*wait 15" holds the roll until 1500 ms after it began. The clamp keeps the
      // product from overflowing.
      roll.WaitUntil = std::clamp(line.first, 0, INT32_MAX / 100) * 100;
      break;
    case RollCommand::Put:
      RunEffect(state, true);
      break;
    case RollCommand::Era:
      RunEffect(state, false);
      break;
    case RollCommand::End:
      roll.EndRequest = true;
      break;
    case RollCommand::Type:
      if (line.first < 1 || line.first > 5) {
        Trace(state.Services.Trace, 3, "roll: no layout " + std::to_string(line.first));
        break;
      }
      roll.Layout = line.first;
      // A new layout reshapes TextSource and forgets the characters and the position.
      PrepareTextSource(roll);
      roll.CharCodes.fill(0);
      roll.LineNo = roll.ColumnNo = 0;
      break;
    case RollCommand::Dark:
      // 16 turns the colour effect off; any other n darkens at level n.
      if (line.first == 16) {
        state.Vars.S(ColourEffect) = 0;
      } else {
        state.Vars.S(ColourEffect) = 1;
        state.Vars.S(DarkenLevel) = line.first;
      }
      break;
    case RollCommand::Click:
      state.ClickWait = 1;
      break;
    case RollCommand::Sepia:
      state.Vars.S(ColourEffect) = 2;
      break;
    case RollCommand::Unknown:
      Trace(state.Services.Trace, 3, "roll: unknown command " + std::string(line.keyword));
  }
}

// The line at ScriptPos of the roll script (the main script buffer); ScriptPos moves past it.
std::string_view NextLine(ScriptState& script) {
  // The length and position are clamped into the buffer. With "ab\0cd" and ScriptPos 0, the line
  // is "ab" and ScriptPos becomes 3; the next call finds no NUL, returns "cd" and leaves ScriptPos
  // at 5.
  const int32_t length = std::clamp(script.ScriptLength, 0, kScriptBufferSize);
  const char* begin = reinterpret_cast<const char*>(script.ScriptBuffer.data());
  const char* start = begin + std::clamp(script.ScriptPos, 0, length);
  const char* end = static_cast<const char*>(std::memchr(start, 0, size_t(begin + length - start)));
  if (!end) end = begin + length;
  script.ScriptPos = std::min(int32_t(end - begin) + 1, length);
  return std::string_view(start, size_t(end - start));
}

}  // namespace

void StartRoll(GameState& state, std::string_view argument) {
  // An argument of "3" names the script "roll3".
  const std::string name = "roll" + std::to_string(ParseLenientInt(argument));
  // The script is looked up with flags 0 first, so a missing script changes nothing; the load with
  // kLoadMain comes last.
  if (!FindScript(state, name, 0)) {
    Trace(state.Services.Trace, 3, "roll: no script " + name);
    return;
  }
  // If the return slot cannot be written, the roll does not start.
  if (!WriteReturnSlot(state)) return;
  RollState& roll = state.Roll;
  roll = RollState{};
  PrepareTextSource(roll);
  roll.PanelText.Resize(kRollPanelWidth, kRollPanelHeight);
  roll.Panel.Resize(kRollPanelWidth, kRollPanelHeight);
  roll.Start = ThePlatform().Ticks();
  state.Script.CurrentScriptName = name;
  ++state.Script.CallDepth;
  SetGameMode(state, kModeStaffRoll);
  FindScript(state, name, kLoadMain);
  state.Text.WindowVisible = false;
}

void RollStep(GameState& state) {
  RollState& roll = state.Roll;
  Platform& platform = ThePlatform();
  if (roll.EndRequest) return EndRoll(state);
  // While a click wait is set, each step only sleeps.
  if (state.ClickWait != 0) return platform.Sleep(kRollPauseMs);
  if (roll.WaitUntil != 0) {
    if (int32_t(platform.Ticks() - roll.Start) < roll.WaitUntil)
      return platform.Sleep(kRollPauseMs);
    roll.WaitUntil = 0;
  }
  ScriptState& script = state.Script;
  // Comments, empty lines, text and unknown commands are read on within the same step; a known
  // command ends the step, so each step runs at most one. Once the script is used up, later steps
  // read nothing.
  while (script.ScriptPos < script.ScriptLength) {
    const RollLine line = ParseRollLine(NextLine(script));
    switch (line.kind) {
      case RollLine::Kind::Comment:
        break;
      case RollLine::Kind::Empty:
        ++roll.LineNo;
        break;
      case RollLine::Kind::Text:
        DrawTextLine(state, line.argument);
        break;
      case RollLine::Kind::Command:
        RunCommand(state, line);
        if (line.command != RollCommand::Unknown) {
          // An "end" takes effect in the same step.
          if (roll.EndRequest) EndRoll(state);
          return;
        }
        break;
    }
  }
}

void EndRollRequest(GameState& state) {
  state.Roll.EndRequest = true;
}

void RegisterStaffRoll(EngineTables& tables) {
  // Each idle tick runs one step; a mouse press asks the roll to end.
  RegisterMode(tables.Screens, kModeStaffRoll,
               {.Name = "staff roll",
                .Idle =
                    [](GameState& state) {
                      RollStep(state);
                      return Pacing::Normal;
                    },
                .Press = [](GameState& state, MouseButton, int, int) { EndRollRequest(state); }});
  RegisterCommand(tables.Commands, "roll", [](GameState& state, std::string_view arg) {
    StartRoll(state, arg);
    return CommandResult::EndStep;
  });
}

}  // namespace hotaru
