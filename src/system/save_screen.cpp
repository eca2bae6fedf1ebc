/*
 * Runs the save/load screen as an overlay. Opening it keeps a copy of the game's picture and loads
 * the background and parts pictures. It then builds one composition from each slot file's header
 * and blends it over the game's picture. Redraw paints the selection and the hovered slot or
 * button onto that blend in ScreenSurface. A press selects a slot, presses a button, or acts on a
 * second quick press, and a release on another slot moves, swaps or copies the file as DropAction
 * decides. Saving over a used slot shows a prompt and waits for SaveScreenConfirmed, which reads
 * PendingSlot. SaveLoadScreen is 0 when closed and 2 when shown.
 */
#include "system/save_screen.h"

#include <algorithm>
#include <string>

#include "common/trace.h"
#include "graphics/glyphs.h"
#include "graphics/kernels.h"
#include "graphics/surface_ops.h"
#include "platform/files.h"
#include "resources/picture_loader.h"
#include "script/command_hooks.h"
#include "shell/game_state.h"
#include "system/prompt.h"
#include "system/save_codec.h"
#include "system/save_files.h"
#include "system/save_game.h"
#include "system/screens.h"
#include "system/skip_auto.h"
#include "system/toolbar.h"

namespace hotaru {
namespace {

constexpr std::string_view kOverwriteQuestion =
    "\x8f\xe3\x8f\x91\x82\xab\x82\xb5\x82\xc4\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7"
    "\x82\xa9\x81\x48";  // 上書きしてよろしいですか？

// PressActs compares the gap between two presses on the same slot with this value.
constexpr uint32_t kDoubleClickMs = 300;
constexpr int kBlendWeight = 128;  // the screen over the game's picture

// Rectangles of "sv_parts" and where they go.
constexpr int kTitleWidth = 120, kTitleHeight = 60, kTitleSaveX = 191, kTitleLoadX = 70,
              kTitleY = 416, kTitleDestX = 340, kTitleDestY = 0;
// Face columns in "sv_parts": 0 normal, 104 hovered, 208 pressed; FaceRow picks the row.
constexpr int kFace = 104, kFaceNormalX = 0, kFaceHoverX = 104, kFacePressedX = 208;
// These y values match the button boxes that SaveScreenTargetAt tests.
constexpr int kButtonX = 352, kActButtonY = 96, kDeleteButtonY = 232, kBackButtonY = 368;
constexpr int kIconSize = 70, kIconX = 0, kIconY = 416;
// The unblended patch of a hovered or selected slot, and the selection frame inside it.
constexpr int kPatch = 68, kFrameInset = 4;
// Written into pixel bytes 0, 1 and 2 as the high, middle and low bytes.
constexpr uint32_t kFrameColour = 0x00FF00;

constexpr TextStyle kCellText{kFaceGothic, false, -18, true};
constexpr TextStyle kCaptionText{kFaceGothic, false, -20, true};
// The three caption lines (date and time, day, title) sit 20 pixels apart.
constexpr int kCaptionX = 160, kCaptionY[3] = {512, 532, 552};

SaveScreenState& Screen(GameState& state) {
  return state.SaveScreen;
}

// Slot numbers and button targets share one int32_t, and this picks out the slot numbers.
bool IsSlot(int32_t target) {
  return target >= 1 && target <= kSaveScreenSlots;
}

// The y of a button's face, and its row in "sv_parts" (the save/load button's row follows the
// mode: 104 saving, 0 loading).
int ButtonY(int32_t target) {
  return target == kTargetAct      ? kActButtonY
         : target == kTargetDelete ? kDeleteButtonY
                                   : kBackButtonY;
}
// Rows: act is 104 when saving and 0 when loading; delete is 208 and back is 312.
int FaceRow(const SaveScreenState& s, int32_t target) {
  if (target == kTargetAct) return s.SaveMode ? kFace : 0;
  return target == kTargetDelete ? 2 * kFace : 3 * kFace;
}

void DrawFace(GameState& state, Bitmap& target, int32_t button, int faceX) {
  const SaveScreenState& s = state.SaveScreen;
  CopyRect(target, kButtonX, ButtonY(button), s.Parts, faceX, FaceRow(s, button), kFace, kFace);
}

// Reads the header of every slot file and builds the composition.
void Compose(GameState& state) {
  SaveScreenState& s = Screen(state);
  // The background is copied and then resized to the screen, so a picture that failed to load
  // still gives a full-size composition.
  s.Composed = s.Background;
  if (s.Composed.Width != kScreenWidth || s.Composed.Height != kScreenHeight)
    s.Composed.Resize(kScreenWidth, kScreenHeight);
  CopyRect(s.Composed, kTitleDestX, kTitleDestY, s.Parts, s.SaveMode ? kTitleSaveX : kTitleLoadX,
           kTitleY, kTitleWidth, kTitleHeight);
  CopyRect(s.Composed, kButtonX, kActButtonY, s.Parts, kFaceNormalX, s.SaveMode ? kFace : 0, kFace,
           kFace);
  for (int slot = 1; slot <= kSaveScreenSlots; ++slot) {
    const size_t i = size_t(slot - 1);
    // Only the header is read; a slot counts as having a file when that read succeeds.
    const std::optional<Bytes> header = ReadFileBytes(SlotPath(state, slot), kSaveHeaderSize);
    s.SlotFile[i] = header.has_value();
    // When saving, quick slots 21 and up are never "used", so saving there asks no question and
    // hovering shows no captions.
    s.SlotUsed[i] = s.SlotFile[i] && !(s.SaveMode && slot >= kQuickSlotFirst);
    s.SlotCaption[i] = {};
    if (!header) continue;
    std::array<char, kSaveHeaderSize> text{};
    // A header shorter than kSaveHeaderSize leaves the rest of text as zeros.
    std::copy(header->begin(), header->end(), text.begin());
    const SaveCaptions c = SplitSaveHeader(text);
    s.SlotCaption[i] = {c.DateTime, c.Day, c.Title};
    const CellPosition cell = SlotCell(slot);
    CopyRect(s.Composed, cell.X, cell.Y, s.Parts, kIconX, kIconY, kIconSize, kIconSize);
    // "YYYY/MM/DD HH:MM:SS": the year, the month and day, the hour and minute.
    const std::string& d = c.DateTime;
    // "2024/05/01 13:45:07" gives "2024", then "05/01" from offset 5, then "13:45" from offset 11.
    DrawText(state, s.Composed, cell.X + 16, cell.Y + 8, d.substr(0, 4), kCellText, 0x000000);
    DrawText(state, s.Composed, cell.X + 12, cell.Y + 26, d.substr(5, 5), kCellText, 0x000000);
    DrawText(state, s.Composed, cell.X + 12, cell.Y + 44, d.substr(11, 5), kCellText, 0x000000);
  }
  // Blended is the mix that every Redraw starts from; Composed keeps the unblended cells for
  // DrawPatch.
  CrossFade(s.Composed, s.GameScreen, kBlendWeight, s.Blended);
}

// A slot's cell as composed, not blended.
void DrawPatch(GameState& state, Bitmap& target, int slot) {
  const CellPosition cell = SlotCell(slot);
  // Copies the cell from Composed rather than Blended, so the slot stands out at full strength.
  CopyRect(target, cell.X, cell.Y, state.SaveScreen.Composed, cell.X, cell.Y, kPatch, kPatch);
}

void DrawFrame(Bitmap& target, int slot) {
  const CellPosition cell = SlotCell(slot);
  // For the cell at (31,71) the frame runs from (35,75) to (94,134), a 60-pixel square.
  const int x0 = cell.X + kFrameInset, y0 = cell.Y + kFrameInset;
  const int x1 = cell.X + kPatch - 1 - kFrameInset, y1 = cell.Y + kPatch - 1 - kFrameInset;
  auto put = [&](int x, int y) {
    // Points outside the bitmap are skipped, so a cell near an edge cannot write out of bounds.
    if (x < 0 || y < 0 || x >= target.Width || y >= target.Height) return;
    uint8_t* p = target.At(x, y);
    p[0] = uint8_t(kFrameColour >> 16);
    p[1] = uint8_t(kFrameColour >> 8);
    p[2] = uint8_t(kFrameColour);
  };
  for (int x = x0; x <= x1; ++x) put(x, y0), put(x, y1);
  for (int y = y0; y <= y1; ++y) put(x0, y), put(x1, y);
}

// The screen as it stands: the blended composition, the selected slot unblended in its frame,
// and what the pointer is over (a slot unblended with its captions, or a button's hover face).
// Kept in ScreenSurface too, so a prompt over the screen and a repaint see it.
void Redraw(GameState& state) {
  SaveScreenState& s = Screen(state);
  Bitmap& screen = state.Layers.ScreenSurface;
  screen = s.Blended;
  if (IsSlot(s.SelectedSlot)) {
    DrawPatch(state, screen, s.SelectedSlot);
    DrawFrame(screen, s.SelectedSlot);
  }
  if (IsSlot(s.HoverTarget)) {
    DrawPatch(state, screen, s.HoverTarget);
    if (s.HoverTarget == s.SelectedSlot) DrawFrame(screen, s.SelectedSlot);
    // Captions are drawn only for used slots, so an empty slot shows no text.
    if (s.SlotUsed[size_t(s.HoverTarget - 1)])
      for (int k = 0; k < 3; ++k)
        DrawText(state, screen, kCaptionX, kCaptionY[k],
                 s.SlotCaption[size_t(s.HoverTarget - 1)][k], kCaptionText, 0x000000);
  } else if (s.HoverTarget != kTargetNone) {
    DrawFace(state, screen, s.HoverTarget, kFaceHoverX);
  }
  ShowOnWindow(screen);
}

void ShowPressedFace(GameState& state, int32_t button) {
  DrawFace(state, state.Layers.ScreenSurface, button, kFacePressedX);
  ShowOnWindow(state.Layers.ScreenSurface);
}

// Puts the game's picture back (after "back", a right click, a save).
void RestoreGameScreen(GameState& state) {
  state.Layers.ScreenSurface = state.SaveScreen.GameScreen;
  ShowOnWindow(state.Layers.ScreenSurface);
}

void CloseAndRestore(GameState& state) {
  CloseSaveScreen(state);
  RestoreGameScreen(state);
}

void SaveAndClose(GameState& state, int slot) {
  CloseSaveScreen(state);
  SaveGame(state, slot);
  RestoreGameScreen(state);
}

// The save or load button, or a second press on the selected slot.
void Act(GameState& state, int slot) {
  SaveScreenState& s = Screen(state);
  if (!IsSlot(slot)) return;
  if (s.SaveMode) {
    if (s.SlotUsed[size_t(slot - 1)]) {
      // SaveScreenConfirmed reads PendingSlot after the player answers the prompt.
      s.PendingSlot = slot;
      ShowPrompt(state, kOverwriteQuestion, kPromptSaveScreen);
    } else {
      SaveAndClose(state, slot);
    }
    return;
  }
  // A slot that cannot be loaded (gone meanwhile, or naming a script no archive holds) changes
  // nothing: the screen closes as "back" does.
  if (LoadGame(state, slot))
    CloseSaveScreen(state);
  else
    CloseAndRestore(state);
}

void PressSlot(GameState& state, int slot) {
  SaveScreenState& s = Screen(state);
  const uint32_t now = ThePlatform().Ticks();
  // A second press on the selected slot acts if it comes within kDoubleClickMs; otherwise it only
  // restarts the timer. Pressing at 1000 and again at 1250 acts, but pressing again at 1400 does
  // not.
  if (slot == s.SelectedSlot) {
    if (PressActs(s.LastClickTime, now)) {
      // The selection is cleared before Act, because saving or loading closes the screen.
      s.SelectedSlot = 0;
      Act(state, slot);
    } else {
      s.LastClickTime = now;
    }
    return;
  }
  // In load mode an empty slot cannot be selected.
  if (!s.SaveMode && !s.SlotUsed[size_t(slot - 1)]) return;
  s.SelectedSlot = slot;
  s.LastClickTime = now;
  // While the drag is armed, hover updates stop until the release.
  s.DragArmed = true;
  Redraw(state);
}

void Drop(GameState& state, int from, int to) {
  switch (DropAction(from, to, SlotExists(state, to))) {
    case SlotDrop::None:
      return;
    case SlotDrop::Move:
      MoveSlot(state, from, to);
      break;
    case SlotDrop::Swap:
      SwapSlots(state, from, to);
      break;
    case SlotDrop::Copy:
      CopySlot(state, from, to);
      break;
  }
  state.SaveScreen.SelectedSlot = 0;  // the selected number no longer holds what was selected
  // The files have changed, so the headers are read again.
  Compose(state);
  Redraw(state);
}

// --- The overlay row ---------------------------------------------------------------------------

bool Open(const GameState& state) {
  return state.SaveLoadScreen != 0;
}
bool Shown(const GameState& state) {
  return state.SaveLoadScreen == 2;
}
void Release(GameState& state, MouseButton, int x, int y) {
  SaveScreenRelease(state, x, y);
}
// A double click counts as one more left press, so PressSlot's timing decides whether it acts.
void DoubleClick(GameState& state, int x, int y) {
  SaveScreenPress(state, MouseButton::Left, x, y);
}
void Repaint(GameState& state) {
  if (state.SaveLoadScreen == 2) Redraw(state);
}

CommandResult SaveCommand(GameState& state, std::string_view) {
  OpenSaveScreen(state, true);
  return CommandResult::NextLine;
}
CommandResult LoadCommand(GameState& state, std::string_view) {
  // Skip state 3 is ended before the load screen opens.
  if (state.SkipState == 3) EndSkip(state);
  OpenSaveScreen(state, false);
  return CommandResult::EndStep;
}

}  // namespace

int32_t SaveScreenTargetAt(int x, int y) {
  // Five rows of 76 pixels from y 71 and four columns of 77 from x 31 (left half) or 471 (right
  // half). For example, (100,150) gives row 1, column 0, slot 5, and (500,80) gives slot 21.
  if (y > 70 && y <= 450) {
    const int row = (y - 71) / 76;
    if (x > 30 && x < 339) return 4 * row + (x - 31) / 77 + 1;
    if (x > 470 && x < 779) return 4 * row + (x - 471) / 77 + 1 + 20;
  }
  // The button boxes are 104 pixels wide and tall, like kFace; the delete box starts at y 232.
  if (x >= 352 && x < 456) {
    if (y >= 96 && y < 200) return kTargetAct;
    if (y > 231 && y < 336) return kTargetDelete;
    if (y >= 368 && y < 472) return kTargetBack;
  }
  return kTargetNone;
}

CellPosition SlotCell(int slot) {
  const int n = slot - 1;
  // Slot 6 gives n 5, so {107,148}; slot 21 gives n 20, so {471,71}.
  if (n < 20) return {31 + 76 * (n % 4), 71 + 77 * (n / 4)};
  return {471 + 76 * (n % 4), 71 + 77 * ((n - 20) / 4)};
}

bool PressActs(uint32_t previousMs, uint32_t nowMs) {
  // Subtracting in unsigned arithmetic survives the tick counter wrapping: a press at 4294967200
  // followed by one at 50 gives a gap of 146 and acts.
  return int32_t(nowMs - previousMs) <= int32_t(kDoubleClickMs);
}

SlotDrop DropAction(int from, int to, bool targetExists) {
  if (from == to || !IsSlot(from) || !IsSlot(to)) return SlotDrop::None;
  // Within a half, a drop swaps with an existing file or moves into an empty slot. Across halves
  // it only copies, and only into an empty slot: dropping 3 on an empty 25 copies, and dropping 3
  // on an existing 7 swaps.
  const bool sameHalf = (from < kQuickSlotFirst) == (to < kQuickSlotFirst);
  if (sameHalf) return targetExists ? SlotDrop::Swap : SlotDrop::Move;
  return targetExists ? SlotDrop::None : SlotDrop::Copy;
}

void OpenSaveScreen(GameState& state, bool saveMode) {
  // Opening while already open does nothing, so GameScreen keeps the first copy.
  if (state.SaveLoadScreen != 0) return;
  SaveScreenState& s = Screen(state);
  // This copy is both what the composition is blended over and what closing puts back.
  s.GameScreen = state.Layers.ScreenSurface;
  // The pictures are loaded only when empty, so ones kept from an earlier opening are reused; a
  // failure is traced and the screen opens anyway.
  if (s.Background.Empty() && !LoadPicture(state, "sl_bg1", s.Background))
    Trace(state.Services.Trace, 3, "GRA:sl_bg1");
  if (s.Parts.Empty() && !LoadPicture(state, "sv_parts", s.Parts))
    Trace(state.Services.Trace, 3, "GRA:sv_parts");
  s.SaveMode = saveMode;
  s.SelectedSlot = 0;
  s.HoverTarget = kTargetNone;
  s.DragArmed = false;
  s.PendingSlot = 0;
  Compose(state);
  state.SaveLoadScreen = 2;
  Redraw(state);
  UpdateToolbar(state);
}

void CloseSaveScreen(GameState& state) {
  SaveScreenState& s = Screen(state);
  // With OnMemoryMode 0 the pictures are dropped and loaded again at the next opening.
  if (state.Settings.OnMemoryMode == 0) {
    s.Background = Bitmap();
    s.Parts = Bitmap();
  }
  s.Composed = Bitmap();
  s.Blended = Bitmap();
  s.SelectedSlot = 0;
  s.HoverTarget = kTargetNone;
  s.DragArmed = false;
  state.SaveLoadScreen = 0;
  UpdateToolbar(state);
}

void SaveScreenHover(GameState& state, int x, int y) {
  SaveScreenState& s = Screen(state);
  // While a drag is armed the hover target stays put, so the patch being dragged stays drawn.
  if (s.DragArmed) return;
  const int32_t target = SaveScreenTargetAt(x, y);
  if (target == s.HoverTarget) return;
  s.HoverTarget = target;
  Redraw(state);
}

void SaveScreenPress(GameState& state, MouseButton button, int x, int y) {
  if (state.SaveLoadScreen != 2) return;
  // A right click closes the screen the way back does.
  if (button == MouseButton::Right) return CloseAndRestore(state);
  if (button != MouseButton::Left) return;
  SaveScreenState& s = Screen(state);
  const int32_t target = SaveScreenTargetAt(x, y);
  switch (target) {
    case kTargetNone:
      return;
    case kTargetAct:
      ShowPressedFace(state, target);
      // Act uses the current selection; with nothing selected, the button only shows its pressed
      // face.
      if (IsSlot(s.SelectedSlot)) Act(state, s.SelectedSlot);
      return;
    case kTargetDelete:
      ShowPressedFace(state, target);
      if (IsSlot(s.SelectedSlot)) {
        DeleteSlot(state, s.SelectedSlot);
        s.SelectedSlot = 0;
        Compose(state);
        Redraw(state);
      }
      return;
    case kTargetBack:
      ShowPressedFace(state, target);
      return CloseAndRestore(state);
    default:
      return PressSlot(state, target);
  }
}

void SaveScreenRelease(GameState& state, int x, int y) {
  SaveScreenState& s = Screen(state);
  // Only a release that follows a slot selection matters, and any release disarms the drag.
  if (!s.DragArmed) return;
  s.DragArmed = false;
  const int32_t target = SaveScreenTargetAt(x, y);
  // A release on the same slot, a button or empty space drops nothing.
  if (state.SaveLoadScreen == 2 && IsSlot(target) && target != s.SelectedSlot)
    Drop(state, s.SelectedSlot, target);
}

void SaveScreenConfirmed(GameState& state) {
  const int slot = state.SaveScreen.PendingSlot;
  // PendingSlot is cleared before the save, so a repeated confirmation finds no slot.
  state.SaveScreen.PendingSlot = 0;
  if (state.SaveLoadScreen != 0 && IsSlot(slot)) SaveAndClose(state, slot);
}

void RegisterSaveScreen(EngineTables& tables) {
  // The row holds the timer whenever the screen is open, but holds idle only once it is shown
  // (SaveLoadScreen 2).
  AddOverlay(tables.Screens, {.Name = "save screen",
                              .Rank = kRankSaveScreen,
                              .IsOpen = Open,
                              .HoldsIdle = Shown,
                              .HoldsTimer = Open,
                              .PointerMove = SaveScreenHover,
                              .Press = SaveScreenPress,
                              .Release = Release,
                              .DoubleClick = DoubleClick,
                              .Wheel = IgnoreWheel,
                              .Action = TakeKeys,
                              .Paint = Repaint});
  RegisterCommand(tables.Commands, "save", SaveCommand);
  RegisterCommand(tables.Commands, "load", LoadCommand);
}

}  // namespace hotaru
