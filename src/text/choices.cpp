/*
 * Offers the script's choices in three forms: a list in the message window, novel-layout lines on
 * the page, and hot areas read from the definition list "map". ParseChoiceBlock reads the texts
 * and resume positions of the "{" lines before the closing "}". OfferChoice and OfferHotAreas keep
 * ScreenSurface in SavedScreen, set InteractionKind and set HoveredChoice to -1 so the first
 * HoverChoice always draws. Every redraw starts again from SavedScreen, and PickChoice resumes the
 * script after the chosen "{" line before EndChoice clears the state. SwitchTo takes a branch of
 * such a block by its conditions alone, without the player.
 */
#include "text/choices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "common/number_text.h"
#include "common/sjis.h"
#include "common/trace.h"
#include "graphics/kernels.h"
#include "platform/platform.h"
#include "resources/picture_loader.h"
#include "script/definition_list.h"
#include "script/expression.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "system/skip_auto.h"
#include "system/window_buttons.h"
#include "text/hot_area_list.h"
#include "text/message_window.h"
#include "text/ui_text.h"

namespace hotaru {
namespace {

constexpr UiTextStyle kChoiceStyle{kChoiceTextPoints, false, true};
constexpr int kNovelLeft = 28, kNovelTop = 32, kNovelPitch = 32, kNovelCellWidth = 12;
constexpr int kNovelTextHeight = 24;

// The NUL-ended line at pos of the script buffer.
std::string_view LineAt(const GameState& state, int32_t pos) {
  const ScriptState& s = state.Script;
  // A position outside the script gives an empty line.
  if (pos < 0 || pos >= s.ScriptLength) return {};
  const char* begin = reinterpret_cast<const char*>(s.ScriptBuffer.data()) + pos;
  // Bounded by the end of the buffer, so a last line without a terminator stops there.
  const size_t n = strnlen(begin, size_t(s.ScriptLength - pos));
  return {begin, n};
}

std::string_view ChoiceTextOf(const GameState& state, int i) {
  const auto& t = state.Choice.ChoiceText[size_t(i)];
  return {t.data(), strnlen(t.data(), t.size())};
}

void ShowScreen(GameState& state) {
  Bitmap& window = ThePlatform().WindowSurface();
  const Bitmap& screen = state.Layers.ScreenSurface;
  if (window.Pixels.size() == screen.Pixels.size())
    std::memcpy(window.Pixels.data(), screen.Pixels.data(), screen.Pixels.size());
  ThePlatform().Present();
}

void RestoreSavedScreen(GameState& state) {
  const Bitmap& saved = state.Choice.SavedScreen;
  // With a size mismatch ScreenSurface keeps whatever was drawn on it.
  if (saved.Pixels.size() == state.Layers.ScreenSurface.Pixels.size())
    state.Layers.ScreenSurface = saved;
}

// Blends the list picture (image left half, mask right half) at the list's place.
void BlendListPicture(GameState& state) {
  const Bitmap& pic = state.Choice.ListPicture;
  Bitmap& screen = state.Layers.ScreenSurface;
  // The picture's left half is the image, so its width is Width / 2, clipped at the screen's right
  // edge; an empty picture draws nothing.
  const int w = std::min(pic.Width / 2, screen.Width - kListX);
  for (int y = 0; y < pic.Height && kListTop + y < screen.Height && w > 0; ++y) {
    uint8_t* d = screen.At(kListX, kListTop + y);
    MaskedBlendRow(d, pic.At(0, y), pic.At(pic.Width / 2, y), d, size_t(w) * 3);
  }
}

void DrawWindowList(GameState& state) {
  ChoiceState& c = state.Choice;
  RestoreSavedScreen(state);
  BlendListPicture(state);
  for (int j = 0; j < c.ChoiceCount; ++j) {
    const std::string_view text = ChoiceTextOf(state, j);
    const int width = MeasureUiText(state, text, kChoiceStyle);
    // Each text is centred in the list column and shifted 2 pixels right; the hovered line is red,
    // the others white.
    const int x = kListX + (kListColumnWidth - width) / 2 + 2;
    const int y = kListFirstLineY + kListLinePitch * j;
    DrawUiText(state, state.Layers.ScreenSurface, x, y, text, kChoiceStyle,
               c.HoveredChoice == j + 1 ? kChoiceRed : kChoiceWhite);
  }
  ShowScreen(state);
}

void DrawNovelList(GameState& state) {
  ChoiceState& c = state.Choice;
  RestoreSavedScreen(state);
  for (int j = 0; j < c.ChoiceCount; ++j) {
    const ChoiceRectangle& r = c.ChoiceRect[size_t(j)];
    // Drawn at the top-left of each choice's rectangle; the hovered line is white, the others
    // silver.
    DrawUiText(state, state.Layers.ScreenSurface, r.Left, r.Top, ChoiceTextOf(state, j),
               kChoiceStyle, c.HoveredChoice == j + 1 ? kChoiceWhite : kChoiceSilver);
  }
  ShowScreen(state);
}

// Copies a rectangle of the highlight sheet onto ScreenSurface (clipped to both).
void CopyHighlight(GameState& state, int sx, int sy, int sw, int sh, int dx, int dy) {
  const Bitmap& sheet = state.Layers.OverlaySheet;
  Bitmap& screen = state.Layers.ScreenSurface;
  for (int y = 0; y < sh; ++y) {
    // Rows outside either bitmap are skipped and columns clipped on both; a source x of -5 starts
    // the copy 5 columns in.
    if (sy + y < 0 || sy + y >= sheet.Height || dy + y < 0 || dy + y >= screen.Height) continue;
    const int x0 = std::max({0, -sx, -dx});
    const int x1 = std::min({sw, sheet.Width - sx, screen.Width - dx});
    if (x1 > x0)
      std::memcpy(screen.At(dx + x0, dy + y), sheet.At(sx + x0, sy + y), size_t(x1 - x0) * 3);
  }
}

void DrawHotAreas(GameState& state) {
  ChoiceState& c = state.Choice;
  RestoreSavedScreen(state);
  // HoveredChoice 0 or -1 gives a negative index, so only the clean screen is shown.
  const int i = c.HoveredChoice - 1;
  if (i >= 0) {
    // Played each time the pointer moves onto another area, since redraws happen only on a change.
    if (!c.HoverSound.empty()) PlayNamedSound(state, c.HoverSound);
    const std::string_view text = ChoiceTextOf(state, i);
    const char lead = text.empty() ? 0 : text[0];
    // A text starting with "*" or "#" copies the same rectangle of the highlight sheet onto the
    // area; "#" adds its second rectangle at DestX, DestY.
    if (lead == '*' || lead == '#') {
      const ChoiceRectangle& r = c.ChoiceRect[size_t(i)];
      CopyHighlight(state, r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top, r.Left, r.Top);
    }
    if (lead == '#') {
      const HotAreaHighlight& h = c.HotAreaExtra[size_t(i)];
      CopyHighlight(state, h.Left, h.Top, h.Right - h.Left, h.Bottom - h.Top, h.DestX, h.DestY);
    }
  }
  ShowScreen(state);
}

int HotAreaAt(const GameState& state, int x, int y) {
  const ChoiceState& c = state.Choice;
  // Areas beyond the parsed choices are ignored; the edges themselves do not count as inside.
  const int n = std::min(c.HotAreaCount, c.ChoiceCount);
  for (int i = 0; i < n; ++i) {
    const ChoiceRectangle& r = c.ChoiceRect[size_t(i)];
    if (c.HotAreaEnabled[size_t(i)] && x > r.Left && x < r.Right && y > r.Top && y < r.Bottom)
      return i + 1;
  }
  return 0;
}

int NovelLineAt(const GameState& state, int x, int y) {
  const ChoiceState& c = state.Choice;
  for (int i = 0; i < c.ChoiceCount; ++i) {
    const ChoiceRectangle& r = c.ChoiceRect[size_t(i)];
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return i + 1;
  }
  return 0;
}

// Reads the hot areas of ":name" in the definition list "map".
void ReadHotAreas(GameState& state, std::string_view name) {
  ChoiceState& c = state.Choice;
  // Reset first, so a missing list or name leaves no hot areas.
  c.HotAreaCount = 0;
  if (!LoadDefinition(state, "map")) {
    Trace(state.Services.Trace, 3, "clickmap: no definition list map");
    return;
  }
  const HotAreaSet set = ParseHotAreas(DefinitionListText(state), name);
  if (!set.found) {
    Trace(state.Services.Trace, 3, "clickmap: no areas " + std::string(name));
    return;
  }
  for (const HotAreaDefinition& area : set.areas) {
    const size_t i = size_t(c.HotAreaCount++);
    c.ChoiceRect[i] = area.rect;
    c.HotAreaKey[i] = area.key;
    c.HotAreaEnabled[i] = true;
    c.HotAreaExtra[i] = area.extra;
  }
}

// Continues the script at pos with the next line.
void ContinueAt(GameState& state, int32_t pos) {
  state.Script.ScriptPos = pos;
  // NeedNextLine makes the script read its next line from pos.
  state.Script.NeedNextLine = true;
}

void EndChoice(GameState& state) {
  state.InteractionKind = kInteractionNone;
  state.Choice.HoveredChoice = 0;
  state.Choice.SavedScreen = Bitmap();
}

}  // namespace

int WindowListLineAt(int x, int y, int count) {
  if (x < 190 || x > 608 || y <= kListFirstLineY || y >= kListFirstLineY + kListLinePitch * count)
    return -1;
  return (y - kListFirstLineY) / kListLinePitch;
}

int WindowListPointerY(int line) {
  return kListTop + 31 + kListLinePitch * line;
}

int ChoiceLineUp(int hovered, int) {
  return hovered >= 2 ? hovered - 2 : 0;
}

int ChoiceLineDown(int hovered, int count) {
  return hovered >= 1 && hovered < count ? hovered : count - 1;
}

void ParseChoiceBlock(GameState& state, bool hotAreas) {
  ChoiceState& c = state.Choice;
  c.ChoiceCount = 0;
  int32_t pos = state.Script.ScriptPos;
  for (;;) {
    const int32_t open = FindLineStarting(state, pos, '{');
    const int32_t close = FindLineStarting(state, pos, '}');
    if (!(open < close)) {
      // ChoiceBlockEnd is the "}" line, or the end of the script when there is none.
      c.ChoiceBlockEnd = close == kNoLine ? state.Script.ScriptLength : close;
      break;
    }
    std::string_view line = LineAt(state, open);
    // The next search starts after this line's terminator; that position is also the choice's
    // resume point.
    pos = open + int32_t(line.size()) + 1;
    std::string_view text = line.substr(1);
    bool enabled = true;
    // Test receives the text from "(" on; the caption is what follows ")", empty when there is no
    // ")". A false condition drops the line from a list, but a hot-area block keeps it so the
    // indices stay aligned with the areas.
    if (!text.empty() && text[0] == '(') {
      enabled = Test(state, text);
      const size_t closing = text.find(')');
      text = closing == std::string_view::npos ? std::string_view() : text.substr(closing + 1);
      if (!enabled && !hotAreas) continue;
    }
    // Lines past 32 are skipped, but the scan goes on to find the block end.
    if (c.ChoiceCount >= kMaxChoices) continue;  // the block goes on; only 32 are offered
    const int i = c.ChoiceCount++;
    std::string name;
    // "$" and a digit take the caption from that name slot; any other second character uses slot
    // 0.
    if (text.size() >= 1 && text[0] == '$') {
      const char d = text.size() >= 2 ? text[1] : 0;
      const int slot = d >= '0' && d <= '9' ? d - '0' : 0;
      const auto& s = state.NameSlots[size_t(slot)];
      name.assign(s.data(), strnlen(s.data(), s.size()));
      text = name;
    }
    // At most 64 bytes, never half of a double-byte character.
    size_t keep = 0;
    while (keep < text.size()) {
      const size_t n = sjis::CharLength(text, keep);
      // 63 bytes followed by a double-byte character keep only the 63.
      if (keep + n > size_t(kChoiceTextSize - 1)) break;
      keep += n;
    }
    auto& out = c.ChoiceText[size_t(i)];
    // Zeroed first, so the kept bytes are always terminated.
    out.fill(0);
    std::memcpy(out.data(), text.data(), keep);
    c.ChoiceTarget[size_t(i)] = pos;
    // Only ReadHotAreas enables areas; a false condition disables the area with the same index.
    if (hotAreas && !enabled) c.HotAreaEnabled[size_t(i)] = false;
  }
}

void OfferChoice(GameState& state) {
  StopSkipAndAuto(state, false);
  if (state.SkipState == 3) EndSkip(state);
  ChoiceState& c = state.Choice;
  ParseChoiceBlock(state, false);
  // Kept before anything is drawn; every redraw and every close restores it.
  c.SavedScreen = state.Layers.ScreenSurface;
  const bool novel = state.Text.NovelLayout;
  if (novel) {
    int line = state.Text.TextCursor.Line;
    for (int i = 0; i < c.ChoiceCount; ++i, ++line) {
      const int bytes = int(ChoiceTextOf(state, i).size());
      c.ChoiceRect[size_t(i)] = {kNovelLeft, kNovelTop + kNovelPitch * line,
                                 kNovelLeft + kNovelCellWidth * bytes,
                                 kNovelTop + kNovelTextHeight + kNovelPitch * line};
    }
    state.Text.TextCursor.Line = line;  // the choices are lines of the page
  } else {
    char name[16];
    // The picture name holds the count: 3 choices load "SW3". When it fails to load, the list is
    // drawn without it.
    std::snprintf(name, sizeof name, "SW%d", c.ChoiceCount);
    c.ListPicture = Bitmap();
    if (!LoadPicture(state, name, c.ListPicture))
      Trace(state.Services.Trace, 3, std::string("GRA:") + name);
    DrawWindowList(state);
  }
  // -1 never equals a hover result, so the HoverChoice right after always draws.
  c.HoveredChoice = -1;
  state.InteractionKind = novel ? kInteractionNovelList : kInteractionWindowList;
  HoverChoice(state, state.Input.PointerX, state.Input.PointerY);
}

void OfferHotAreas(GameState& state, std::string_view argument) {
  StopSkipAndAuto(state, false);
  if (state.SkipState == 3) EndSkip(state);
  ChoiceState& c = state.Choice;
  // The argument is "name,label": it is cut at a NUL, and up to 64 bytes after the comma become
  // the label that a right click jumps to.
  argument = argument.substr(0, std::min(argument.size(), argument.find('\0')));
  const size_t comma = argument.find(',');
  const std::string_view name = argument.substr(0, comma);
  c.CancelLabel.clear();
  if (comma != std::string_view::npos) c.CancelLabel = std::string(argument.substr(comma + 1, 64));
  // Areas are read before the block is parsed, so the block's false conditions disable the areas
  // just enabled.
  ReadHotAreas(state, name);
  ParseChoiceBlock(state, true);
  c.SavedScreen = state.Layers.ScreenSurface;
  c.HoveredChoice = -1;
  state.InteractionKind = kInteractionHotAreas;
  // Hot areas have no list of their own: the screen is shown by the DrawHotAreas this call runs.
  HoverChoice(state, state.Input.PointerX, state.Input.PointerY);
}

void SwitchTo(GameState& state, std::string_view name) {
  auto& s = state.Script;
  name = name.substr(0, std::min(name.size(), name.find('\0')));
  // The name is compared up to a "(".
  name = name.substr(0, std::min(name.size(), name.find('(')));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  const bool named = !name.empty();
  // A named switch ends where FindNamedBlockEnd says; an unnamed one at the next "}" line.
  int32_t end = named ? FindNamedBlockEnd(state, s.ScriptPos, name)
                      : FindLineStarting(state, s.ScriptPos, '}');
  if ((named && end == kNoBlock) || end == kNoLine) {
    // No end line: nothing is skipped; the script goes on with the next line.
    Trace(state.Services.Trace, 3, "switch: no end of block " + std::string(name));
    s.NeedNextLine = true;
    return;
  }
  int32_t p = s.ScriptPos;
  int32_t taken = -1;
  // The first "{" line before the end whose condition holds, or that has none, is taken. A named
  // branch must be "{:name" followed by nothing or "(", so name "ab" does not take "{:abc".
  while (taken < 0) {
    const int32_t head = FindLineStarting(state, p, '{');
    if (head >= end || head == kNoLine) break;
    const std::string_view line = LineAt(state, head);
    // Moving one byte past the line start keeps the next search from finding the same line.
    p = head + 1;
    if (named) {
      if (!line.starts_with("{:") || !line.substr(2).starts_with(name)) continue;
      const std::string_view after = line.substr(2 + name.size());
      if (after.empty() || (after[0] == '(' && Test(state, after))) taken = head;
    } else {
      const std::string_view after = line.substr(1);
      if (after.empty() || (after[0] == '(' && Test(state, after))) taken = head;
    }
  }
  // Without a taken branch the script resumes at the end position.
  s.ScriptPos = taken >= 0 ? taken + int32_t(LineAt(state, taken).size()) + 1 : end;
  s.NeedNextLine = true;
}

void HoverChoice(GameState& state, int x, int y) {
  ChoiceState& c = state.Choice;
  int hovered = 0;
  switch (state.InteractionKind) {
    case kInteractionWindowList:
      hovered = WindowListLineAt(x, y, c.ChoiceCount) + 1;
      break;
    case kInteractionNovelList:
      hovered = NovelLineAt(state, x, y);
      break;
    case kInteractionHotAreas:
      hovered = HotAreaAt(state, x, y);
      break;
    default:
      return;
  }
  // An unchanged hover neither redraws nor plays the hover sound.
  if (hovered == c.HoveredChoice) return;
  c.HoveredChoice = hovered;
  switch (state.InteractionKind) {
    case kInteractionWindowList:
      DrawWindowList(state);
      break;
    case kInteractionNovelList:
      DrawNovelList(state);
      break;
    case kInteractionHotAreas:
      DrawHotAreas(state);
      break;
    default:
      break;
  }
}

bool PickChoice(GameState& state, int button) {
  ChoiceState& c = state.Choice;
  const int kind = state.InteractionKind;
  const int hovered = c.HoveredChoice;
  const std::string sound =
      c.ChoiceSound.empty() ? std::string(kDefaultChoiceSound) : c.ChoiceSound;
  switch (kind) {
    case kInteractionWindowList:
      if (hovered <= 0) return false;
      PlayNamedSound(state, sound);
      // The click is finished: the list closes, the page clears, and DiscardInput drops queued
      // input so it does not act on the next page.
      state.InteractionKind = kInteractionNone;
      CloseWindowChoice(state);
      ClearPage(state);
      ThePlatform().DiscardInput();
      ContinueAt(state, c.ChoiceTarget[size_t(hovered - 1)]);
      EndChoice(state);
      return true;
    case kInteractionNovelList:
      if (hovered <= 0) return false;
      PlayNamedSound(state, sound);
      // The page clear removes the choice lines, so SavedScreen is not restored here.
      ClearPage(state);
      ContinueAt(state, c.ChoiceTarget[size_t(hovered - 1)]);
      EndChoice(state);
      return true;
    case kInteractionHotAreas:
      // With a cancel label, a button 1 click cancels wherever the pointer is, even over an area.
      if (button == 1 && !c.CancelLabel.empty()) {
        PlayNamedSound(state, sound);
        RestoreSavedScreen(state);
        ShowScreen(state);
        EndChoice(state);
        // EndChoice comes first, so the jump starts with no interaction active.
        GotoLabel(state, c.CancelLabel);
        return true;
      }
      if (hovered <= 0) return false;
      PlayNamedSound(state, sound);
      RestoreSavedScreen(state);
      ShowScreen(state);
      ContinueAt(state, c.ChoiceTarget[size_t(hovered - 1)]);
      EndChoice(state);
      return true;
    default:
      return false;
  }
}

void MoveChoicePointer(GameState& state, bool up) {
  const ChoiceState& c = state.Choice;
  // Only the window list moves the pointer by keys.
  if (state.InteractionKind != kInteractionWindowList || c.ChoiceCount == 0) return;
  const int line = up ? ChoiceLineUp(c.HoveredChoice, c.ChoiceCount)
                      : ChoiceLineDown(c.HoveredChoice, c.ChoiceCount);
  // The pointer goes to x 490 of the chosen line; the offsets turn game coordinates into window
  // coordinates.
  ThePlatform().WarpPointer(state.Input.PointerOffsetX + 490,
                            state.Input.PointerOffsetY + WindowListPointerY(line));
}

void CloseWindowChoice(GameState& state) {
  RestoreSavedScreen(state);
  ShowScreen(state);
  state.Choice.ListPicture = Bitmap();
}

}  // namespace hotaru
