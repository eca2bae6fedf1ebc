// The message window: the strip at the bottom of the screen where story text is typed, with the
// name plate above it, the auto-mode indicator, the seven buttons and the wait cursor; and the
// novel layout, where text covers the whole screen. Characters are placed in the page
// (PageText, PageColours), wrapped with the closing marks that may hang past the limit, indented,
// and drawn through the glyph path into the cell on the window and on ScreenSurface.
//
// Drawing "on the window" writes ThePlatform().WindowSurface(); operations that finish a visible
// change present it. PutChar does not present: the executor flushes the window when it paces.
#pragma once

#include <string_view>

#include "graphics/screen_overlays.h"

namespace hotaru {

struct GameState;

// Loads the interface pictures "parts" (PartsSheet), "sys_nameplt", "sys_atcr", "s_win" and
// "BACKLOG" at start-up. A missing picture leaves its sheet empty; the window is then drawn without
// that part.
void LoadInterfacePictures(GameState& state);

// New page: clears the page; in the novel layout the screen is rebuilt without text; otherwise
// the window is shown (or its frame redrawn), a speaker name is removed, and position, size and
// colour return to the start.
void ClearPage(GameState& state);
// Outputs one character (one byte, or a Shift-JIS pair) at the text cursor.
void PutChar(GameState& state, std::string_view ch);
// The canvas font size: 28 points in the novel layout, else 30 with LargeFont, else 18.
void ApplyTextFont(GameState& state);

void ShowWindow(GameState& state);
// Fades the window out to the background (unless skipping; a click cuts it short).
void HideWindow(GameState& state);
// Rebuilds WindowFrameImage (and the name plate, auto indicator and buttons in it) over the
// current background, or takes it from the cache.
void ComposeWindowFrame(GameState& state);
// mode 0: compose NamePlateImage only; 1: also draw it on ScreenSurface; 2: also on the window.
void DrawNamePlate(GameState& state, int mode);
// mode 1: draw the indicator on ScreenSurface; 2: also on the window.
void DrawAutoIndicator(GameState& state, int mode);
// The seven buttons from ButtonStates. mode 0: ScreenSurface; 1: also the window; 2: into the
// window frame image and its cache instead.
void DrawButtons(GameState& state, int mode);
// The speaker line: a hidden window opens on a new page, the name is stored ("＄０" = the
// player's name) and the plate drawn.
void SetSpeaker(GameState& state, std::string_view name);
// A wait mark: kind 1, 4, 5 (page waits) close the backlog line first; 2 keeps the page.
void EnterWait(GameState& state, int kind);
// The wait cursor's frames over what ScreenSurface shows at its place (a wait, a load).
void PrepareWaitCursor(GameState& state);
// Releases the current wait as a click does.
void ReleaseWait(GameState& state);
// The title card of the subtitle command, drawn straight on the window.
void ShowTitleCard(GameState& state, std::string_view first, std::string_view second);
// The mark command: the first pass over mark n (0..80000) stops skipping when "Seen" is on.
void MarkRead(GameState& state, int n);
// The next frame of the wait cursor (every timer tick while waiting without auto mode).
void AnimateWaitCursor(GameState& state);
// Closes the choice list shown in the message window and restores the screen (choices.cpp).
void CloseWindowChoice(GameState& state);

// Registers what the window draws over every new screen and the font it selects again after a
// transition.
void RegisterMessageWindow(ScreenOverlayList& overlays);

// Read marks: true when bit n is set.
bool IsMarkedRead(const GameState& state, int n);

}  // namespace hotaru
