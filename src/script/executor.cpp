#include "script/executor.h"

#include <cstdio>
#include <cstring>

#include "audio/sound.h"
#include "common/number_text.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/layers.h"
#include "graphics/surface_ops.h"
#include "script/command_table.h"
#include "script/dispatcher.h"
#include "script/expression.h"
#include "script/picture_arguments.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace hotaru {
namespace {

enum class LineResult { NextLine, EndStep, Type };

std::string_view LineText(const GameState& state, size_t from = 0) {
  const auto& buf = state.Script.LineBuffer;
  size_t end = from;
  while (end < buf.size() && buf[end] != 0) ++end;
  if (from > end) from = end;
  return std::string_view(reinterpret_cast<const char*>(buf.data()) + from, end - from);
}

// Copies the line at ScriptPos into LineBuffer and moves past its NUL. A line longer than the
// buffer is cut (the loader already cuts them; this keeps the buffer safe whatever the data).
void FetchLine(GameState& state) {
  auto& s = state.Script;
  size_t n = 0;
  while (s.ScriptPos < s.ScriptLength) {
    uint8_t b = s.ScriptBuffer[size_t(s.ScriptPos++)];
    if (b == 0) break;
    if (n + 1 < s.LineBuffer.size()) s.LineBuffer[n++] = b;
  }
  s.LineBuffer[n] = 0;
}

void QueuePending(GameState& state, std::string text) {
  if (text.size() > 63) text.resize(63);
  state.Script.PendingText = std::move(text);
  state.Script.PendingPos = 0;
}

std::string NameSlot(const GameState& state, int slot) {
  const auto& s = state.NameSlots[size_t(slot)];
  return std::string(s.data(), strnlen(s.data(), s.size()));
}

// Handles the line in LineBuffer by its sigil.
LineResult HandleLine(GameState& state) {
  auto& s = state.Script;
  for (;;) {
    const uint8_t sigil = s.LineBuffer[0];
    switch (sigil) {
      case 0:
        if (!state.Text.WindowVisible && !state.Text.NovelLayout) ClearPage(state);
        ++state.Text.TextCursor.Line;
        return LineResult::NextLine;
      case '!': Assign(state, LineText(state, 1)); return LineResult::NextLine;
      case ':':
      case ';':
      case '}': return LineResult::NextLine;
      case '{':
      {
        int32_t end = s.LineBuffer[1] == ':'
                          ? FindNamedBlockEnd(state, s.ScriptPos, LineText(state, 2))
                          : FindLineStarting(state, s.ScriptPos, '}');
        // A block without its end runs to the end of the script (the scan's "not found" value
        // would be a position inside a long script).
        s.ScriptPos = (end == kNoBlock || end == kNoLine) ? s.ScriptLength : end;
        return LineResult::NextLine;
      }
      case '>': {
        std::string_view name = LineText(state, 1);
        s.LinePos = 0;
        state.Text.NamePlateX = (123 - 13 * (int32_t(name.size()) + 1)) / 2;
        SetSpeaker(state, name);
        return LineResult::NextLine;
      }
      case '\\':
      case '~':
      case '+':
      case '=':
        EnterWait(state, sigil == '\\' ? 1 : sigil == '~' ? 4 : sigil == '+' ? 5 : 2);
        s.LinePos = 1;
        return LineResult::EndStep;
      case '*':
      case '@': {
        int k = MatchCommand(LineText(state, 1));
        if (k < 0) return LineResult::NextLine;  // unknown keyword: ignored
        switch (DispatchCommand(state, k)) {
          case CommandResult::NextLine: return LineResult::NextLine;
          case CommandResult::EndStep: return LineResult::EndStep;
          case CommandResult::LineReplaced: continue;  // "if" put its command into LineBuffer
        }
        return LineResult::EndStep;
      }
      default: return LineResult::Type;
    }
  }
}

// After a character went to the message window: whether the step ends here.
bool PaceCharacter(GameState& state) {
  auto& s = state.Script;
  if (s.CharDelay == 0) return false;
  if ((!s.PageFastForward && state.Settings.Delay == 0 && state.SkipState == 0) ||
      state.AutoLevel != 0) {
    ShowOnWindow(state.Layers.ScreenSurface);  // what PutChar drew, shown now
    if (s.CharDelay >= 2) state.TextWaitTicks = s.CharDelay - 1;
    return true;
  }
  return false;
}

void OutputCharacter(GameState& state, std::string_view ch) {
  for (char c : ch) AppendBacklog(state, uint8_t(c));
  PutChar(state, ch);
}

// A bracketed tag at LinePos ("[" ...). Returns true when the step ends.
bool HandleTag(GameState& state) {
  auto& s = state.Script;
  const std::string_view line = LineText(state);
  const size_t at = size_t(s.LinePos);
  std::string_view rest = line.substr(at + 1);
  static const char* const kTags[] = {"gra",  "1",     "2",    "col", "wait",
                                      "voice", "clrb", "delay", "?",  "$"};
  int tag = -1;
  for (int i = 0; i < 10; ++i)
    if (rest.starts_with(kTags[i])) {
      tag = i;
      break;
    }
  const size_t wordEnd = at + 1 + (tag >= 0 ? std::strlen(kTags[tag]) : 0);
  std::string_view arg = line.substr(std::min(line.size(), wordEnd + 1));
  bool endsStep = false;
  switch (tag) {
    case 0: ShowPicture(state, ParsePictureArgument(arg)); break;
    case 1:
    case 2:
      state.Text.LargeFont = tag == 2;
      ApplyTextFont(state);
      break;
    case 3: state.Text.TextColour = ParseLenientInt(arg); break;
    case 4:
      if (state.SkipState == 0) state.TextWaitTicks = ParseLenientInt(arg);
      endsStep = true;
      break;
    case 5: {
      // Read at fixed offsets from the start of the line: the tag must begin it. S006 counts
      // the first voice's variants from 1.
      const VoiceCall voice = ParseVoiceCall(line);
      const int64_t variant = state.Vars.S(VoiceVariant);
      PlayVoiceWithVariant(state, voice.Name.substr(0, voice.Name.find(']')),
                           VoiceVariantLetter(voice.Second, voice.Second ? variant : variant - 1));
      break;
    }
    case 6: {
      const ClearFiguresRequest clear = ParseClearFiguresArgument(arg);
      ClearFigures(state, clear.Side, clear.Transition);
      break;
    }
    case 7: s.CharDelay = ParseLenientInt(arg); break;
    case 8: {
      char number[16];
      std::snprintf(number, sizeof number, "%d", Evaluate(state, line.substr(wordEnd)));
      QueuePending(state, number);
      break;
    }
    case 9: {
      char d = wordEnd < line.size() ? line[wordEnd] : 0;
      if (d >= '0' && d <= '9') QueuePending(state, NameSlot(state, d - '0'));
      break;
    }
    default: break;
  }
  size_t close = line.find(']', at);
  if (close == std::string_view::npos) {
    // No "]": the line is over, without the line-end handling.
    s.NeedNextLine = true;
    return true;
  }
  s.LinePos = int32_t(close + 1);
  return endsStep;
}

// Types the current line from LinePos until the step must end.
void Type(GameState& state) {
  auto& s = state.Script;
  auto& buf = s.LineBuffer;
  for (;;) {
    if (s.PendingPos < s.PendingText.size()) {
      size_t n = sjis::CharLength(s.PendingText, s.PendingPos);
      std::string ch = s.PendingText.substr(s.PendingPos, n);
      s.PendingPos += n;
      if (s.PendingPos >= s.PendingText.size()) {
        s.PendingText.clear();
        s.PendingPos = 0;
      }
      OutputCharacter(state, ch);
      if (PaceCharacter(state)) return;
      continue;
    }
    const size_t p = size_t(s.LinePos);
    const uint8_t u = p < buf.size() ? buf[p] : 0;
    const uint8_t u2 = p + 1 < buf.size() ? buf[p + 1] : 0;
    const uint16_t t = uint16_t(u << 8 | u2);
    if (u == 0) {
      CloseBacklogLine(state);
      s.NeedNextLine = true;
      state.Text.TextCursor.Column = 0;
      ++state.Text.TextCursor.Line;
      return;
    }
    if (u == '%') {
      size_t q = p + 1;
      int32_t n = 0;
      while (q < buf.size() && buf[q] >= '0' && buf[q] <= '9') n = n * 10 + (buf[q++] - '0');
      if (n == 0) {
        n = 10;
        q = p + 1;  // only the "%" is consumed
      }
      s.LinePos = int32_t(q);
      if (state.SkipState == 0) state.TextWaitTicks = n;
      return;
    }
    if (u == '[') {
      if (HandleTag(state)) return;
      continue;
    }
    if (t == 0x81A5 || t == 0x81AC) {  // ▼ waits for a new page, 〓 ends the block
      EnterWait(state, t == 0x81A5 ? 1 : 2);
      s.LinePos += 2;
      s.NeedNextLine = true;
      return;
    }
    if (t == 0x81A4) {  // ▽: a new page at once; the rest of the line is dropped
      CloseBacklogLine(state);
      ClearPage(state);
      s.NeedNextLine = true;
      return;
    }
    if (t == 0x8190) {  // ＄ and a full-width digit: a name slot
      uint8_t d = p + 3 < buf.size() ? buf[p + 3] : 0;
      if (p + 2 < buf.size() && buf[p + 2] == 0x82 && d >= 0x4F && d <= 0x58)
        QueuePending(state, NameSlot(state, d - 0x4F));
      s.LinePos = int32_t(std::min(p + 4, buf.size() - 1));
      continue;
    }
    size_t n = sjis::IsLeadByte(u) && u2 != 0 ? 2 : 1;
    std::string ch(reinterpret_cast<const char*>(buf.data()) + p, n);
    s.LinePos += int32_t(n);
    OutputCharacter(state, ch);
    if (PaceCharacter(state)) return;
  }
}

}  // namespace

VoiceCall ParseVoiceCall(std::string_view line) {
  VoiceCall voice;
  voice.Second = line.size() > 6 && line[6] == '2';
  voice.Name = line.substr(std::min(line.size(), size_t(voice.Second ? 8 : 7)));
  return voice;
}

const char* VoiceVariantLetter(bool second, int64_t variant) {
  static constexpr const char* kFirst[] = {"A", "B", "C", "D"};
  if (second) return variant == 0 ? "A" : variant == 1 ? "D" : "";
  return variant >= 0 && variant < 4 ? kFirst[variant] : "";
}

void PlayVoiceWithVariant(GameState& state, std::string_view name, const char* variant) {
  std::string varied = std::string(name) + variant;
  std::string played = (*variant && SoundExists(state, varied)) ? varied : std::string(name);
  PlayTextSound(state, played);
  state.Sound.LastVoice = played;
}

void ExecutorStep(GameState& state) {
  auto& s = state.Script;
  if (s.NeedNextLine) {
    // A script that jumps in a circle without ever typing or waiting would hold the game in
    // one step for ever; past this many lines the step ends and the next pass goes on.
    constexpr int kLinesPerStep = 100000;
    for (int lines = 0;; ++lines) {
      if (lines == kLinesPerStep) {
        Trace(state.Services.Trace, 3, "script loops without waiting");
        return;
      }
      s.LineStart = s.ScriptPos;
      s.LinePos = 0;
      if (s.ScriptPos >= s.ScriptLength) {
        if (s.CallDepth > 0) ReturnToCaller(state);
        return;
      }
      FetchLine(state);
      LineResult r = HandleLine(state);
      if (r == LineResult::EndStep) return;
      if (r == LineResult::Type) {
        s.NeedNextLine = false;
        break;
      }
      if (state.WindowClosed) return;
    }
  }
  Type(state);
}

}  // namespace hotaru
