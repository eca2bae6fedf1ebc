/*
 * Runs the ending scroll inside the sroll command. The list "sroll" is parsed into lines, which
 * are drawn once into a text image, and the ten pictures are loaded up front. Each frame draws 440
 * rows of the image starting at ScrollY, moves to the next picture when ScrollY enters another
 * 312-row block, and advances by what WaitFrame returns. Clicks reach EndingScrollClick through
 * the mode's Press handler and set EndRequest, which Stopped checks each frame. Unless the window
 * is closing, the final position is then held and the music stopped before the mode returns to
 * script.
 */
#include "modes/ending_scroll/ending_scroll.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/sound.h"
#include "common/trace.h"
#include "graphics/frame_clock.h"
#include "graphics/glyphs.h"
#include "graphics/surface_ops.h"
#include "modes/ending_scroll/scroll_list.h"
#include "platform/platform.h"
#include "resources/picture_loader.h"
#include "script/definition_list.h"
#include "script/variables.h"
#include "shell/game_state.h"
#include "system/screens.h"

namespace hotaru {
namespace {

constexpr int kPictures = 10;
constexpr int kFirstPicture = 3010;
constexpr int kPictureStep = 10;
constexpr int kPictureX = 330, kPictureY = 20;
constexpr int kTextX = 40, kTextY = 20;
constexpr int kTextWidth = 280, kTextRows = 440;
constexpr int kLinePitch = 24;
constexpr int kTextHeight = 20;
constexpr int kRowsPerPicture = 312;
constexpr uint32_t kPixelMs = 52;
constexpr int32_t kMusic = 19;
constexpr uint32_t kHoldMs = 2500, kAfterMusicMs = 3000;
constexpr int kEndFlag = 999;

// Rows y .. y + 439 of the text image on the window; rows outside the image are black.
void DrawTextColumn(const Bitmap& text, int y) {
  Bitmap& window = ThePlatform().WindowSurface();
  for (int r = 0; r < kTextRows; ++r) {
    uint8_t* out = window.At(kTextX, kTextY + r);
    const int source = y + r;
    // Rows before or past the image are cleared, so the text scrolls in from black and out into
    // black.
    if (source >= 0 && source < text.Height)
      std::memcpy(out, text.Row(source), size_t(kTextWidth) * 3);
    else
      std::memset(out, 0, size_t(kTextWidth) * 3);
  }
}

// The picture also goes to ScreenSurface, so it stays after the scroll ends.
void ShowEndingPicture(GameState& state, const Bitmap& picture) {
  CopyRect(state.Layers.ScreenSurface, kPictureX, kPictureY, picture, 0, 0, picture.Width,
           picture.Height);
  DrawOnWindow(picture, kPictureX, kPictureY);
}

bool Stopped(GameState& state) {
  return state.EndingScroll.EndRequest || state.WindowClosed || ThePlatform().TerminateRequested();
}

}  // namespace

void RunEndingScroll(GameState& state) {
  Platform& platform = ThePlatform();
  state.EndingScroll = EndingScrollState{};
  SetGameMode(state, kModeTextRoll);
  if (!LoadDefinition(state, "sroll")) {
    Trace(state.Services.Trace, 3, "sroll: no list sroll");
    SetGameMode(state, kModeScript);
    return;
  }
  const auto& script = state.Script;
  const EndingScrollList list = ParseEndingScrollList(
      ByteView(script.AuxScriptBuffer.data(),
               size_t(std::clamp(script.AuxScriptLength, 0, kScriptBufferSize))));
  if (list.Cut) Trace(state.Services.Trace, 3, "sroll: lines past the 1000th left out");
  const int lines = int(list.Lines.size());

  std::array<Bitmap, kPictures> pictures;
  for (int i = 0; i < kPictures; ++i) {
    char name[16];
    // The ten names run A003010, A003020, up to A003100.
    std::snprintf(name, sizeof name, "A00%04d", kFirstPicture + kPictureStep * i);
    LoadPicture(state, name, pictures[size_t(i)]);
  }
  Bitmap text(kTextWidth, kLinePitch * lines);
  const TextStyle style{kFaceMincho, state.Settings.FONTBOLD != 0, kTextHeight, true};
  for (int i = 0; i < lines; ++i)
    DrawText(state, text, 0, kLinePitch * i, list.Lines[size_t(i)], style, 0xFFFFFF);

  state.Layers.ScreenSurface.Fill(0);
  ShowEndingPicture(state, pictures[0]);
  ShowOnWindow(state.Layers.ScreenSurface);
  SetMusic(state, kMusic);
  TraceEvent(state.Services.Trace, "sroll", {{"action", "start"}, {"lines", lines}});
  StartFrameClock(state);

  int shown = 0, drawn = -1;
  // Scrolling stops 240 rows before the end of the image. For example, 50 lines give 1200 - 240 =
  // 960. Fewer than 10 lines make last zero or negative, and the loop is skipped.
  const int last = kLinePitch * lines - 240;
  int32_t& y = state.EndingScroll.ScrollY;
  for (y = 0; y < last;) {
    // Pictures advance at most one per frame and stop at the tenth. Picture 1 appears at y = 312
    // and picture 2 at 624.
    if (y / kRowsPerPicture != shown && shown < kPictures - 1) {
      ++shown;
      ShowEndingPicture(state, pictures[size_t(shown)]);
    }
    DrawTextColumn(text, y);
    drawn = y;
    platform.Present();
    platform.ProcessMessages();
    if (Stopped(state)) break;
    // y advances by WaitFrame's result rather than by 1, so the scroll keeps pace with the frame
    // clock started above.
    y += WaitFrame(state, kPixelMs);
  }
  TraceEvent(state.Services.Trace, "sroll",
             {{"action", "end"}, {"lastRow", drawn}, {"picture", shown}});
  // After a click's EndRequest the ending still jumps to the last position, holds it and stops the
  // music. Only a closed window or a terminate request skips this.
  if (!state.WindowClosed && !platform.TerminateRequested()) {
    y = last;
    DrawTextColumn(text, y);
    platform.Present();
    platform.Sleep(kHoldMs);
    SetMusic(state, 0);
    platform.Sleep(kAfterMusicMs);
  }
  SetGameMode(state, kModeScript);
}

void EndingScrollClick(GameState& state) {
  // Clicks made before flag E999 is set are ignored.
  if (TestFlag(state, FlagSpace::E, kEndFlag)) state.EndingScroll.EndRequest = true;
}

void RegisterEndingScroll(EngineTables& tables) {
  RegisterMode(tables.Screens, kModeTextRoll,
               {.Name = "ending scroll", .Press = [](GameState& state, MouseButton, int, int) {
                  EndingScrollClick(state);
                }});
  RegisterCommand(tables.Commands, "sroll", [](GameState& state, std::string_view) {
    RunEndingScroll(state);
    return CommandResult::EndStep;
  });
}

}  // namespace hotaru
