// Platform: everything the game needs from the machine, behind one interface. The engine never
// talks to SDL or the operating system directly; a backend (sdl/ for a real window, headless/
// for tests and automation with a virtual clock) implements this.
//
// Threading: every call comes from the game thread, except the audio callback that a backend
// may run on its own thread (see audio_device.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/bitmap.h"
#include "common/calendar.h"
#include "platform/audio_device.h"

namespace hotaru {

enum class MouseButton { Left, Right, Middle };
enum class Key { Return, Escape, Space, BackSpace, Up, Down, Shift, Control, F2, Other };
enum class ToolbarButton { Quit, Load, Save, Settings };
enum class MenuItem { Title, Exit };
// Game-controller buttons (the positions of a common pad; the left stick moves the pointer in the
// backend and arrives as pointer moves).
enum class ControllerButton {
  A, B, X, Y, Start, Back, LeftShoulder, RightShoulder, DpadUp, DpadDown, DpadLeft, DpadRight,
  Other
};

struct InputEvent {
  enum class Type {
    MouseMove, MouseDown, MouseUp, DoubleClick, Wheel, KeyDown, KeyUp,
    Toolbar,  // a tool-bar button was chosen (button)
    Menu,     // an item of the "終了" pop-up menu was chosen (item)
    ControllerDown, ControllerUp,  // a game-controller button (controller)
  };
  Type type = Type::MouseMove;
  int x = 0, y = 0;  // game-surface pixels (0..799, 0..599) of the pointer
  bool inToolbar = false;  // the pointer is over the tool-bar strip (x, y then relative to it)
  MouseButton button = MouseButton::Left;
  Key key = Key::Other;
  int wheel = 0;  // notches; positive: away from the user
  ToolbarButton toolbar = ToolbarButton::Quit;
  MenuItem menu = MenuItem::Exit;
  ControllerButton controller = ControllerButton::Other;
};

enum class MessageBoxButtons { Ok, OkCancel, YesNo };
enum class MessageBoxIcon { None, Stop, Warning, Question, Information };
enum class MessageBoxAnswer { Ok, Cancel, Yes, No };

struct MessageBoxSpec {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::None;
};

// What the game does with the events a backend delivers. Called only from inside
// ProcessMessages / WaitMessages, never concurrently.
class EventHandler {
 public:
  virtual ~EventHandler() = default;
  virtual void OnInput(const InputEvent& event) = 0;
  virtual void OnTimer() = 0;         // the 55 ms timer is due
  virtual void OnPaint() = 0;         // the window lost its picture (exposed, restored, resized)
  virtual void OnCloseRequest() = 0;  // the player asked to close the window
};

class Platform {
 public:
  virtual ~Platform() = default;

  // --- Clock ---------------------------------------------------------------------------------
  // Milliseconds since start. Wraps at 2^32 like the system tick count; compare with signed
  // differences.
  virtual uint32_t Ticks() = 0;
  // Blocks for ms milliseconds without handling events. Headless: advances the virtual clock.
  virtual void Sleep(uint32_t ms) = 0;
  // The local date and time now, as save files carry it. The default reads the machine's clock;
  // the headless backend counts from its start date with its own clock, so runs repeat.
  virtual CalendarTime LocalTime();

  // --- Events --------------------------------------------------------------------------------
  virtual void SetEventHandler(EventHandler* handler) = 0;
  // Starts (or restarts) the periodic timer; interval 0 stops it. A timer that fell behind fires
  // once, not once per missed interval.
  virtual void SetTimer(uint32_t intervalMs) = 0;
  // Dispatches every pending input event and a due timer tick to the handler; never blocks.
  virtual void ProcessMessages() = 0;
  // Waits until an event or the timer is due, or maxMs pass, then dispatches as ProcessMessages.
  // This is how every "handle messages until a time" loop waits without spinning.
  virtual void WaitMessages(uint32_t maxMs) = 0;
  // True once the run must end without asking anything (end of automation input, killed).
  virtual bool TerminateRequested() const = 0;
  virtual int ExitCode() const = 0;

  // --- Window --------------------------------------------------------------------------------
  // The picture the window shows in its 800x600 game area. Drawing on the window means writing
  // here; the backend shows it at the next Present.
  virtual Bitmap& WindowSurface() = 0;
  // The 800x24 tool-bar strip above the game area.
  virtual Bitmap& ToolbarSurface() = 0;
  // Shows the window picture and the tool bar now.
  virtual void Present() = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  virtual void GetWindowPosition(int& x, int& y) = 0;
  virtual void SetWindowPosition(int x, int y) = 0;
  virtual void GetDesktopSize(int& width, int& height) = 0;
  // 0 window, 1 full screen (scaled, letterboxed), 2 borderless at the top-left corner.
  virtual void SetScreenMode(int mode) = 0;
  // In full screen the tool bar is shown only on demand.
  virtual void SetToolbarShown(bool shown) = 0;
  // Moves the system pointer to a game-surface position.
  virtual void WarpPointer(int x, int y) = 0;
  // Drops every pending key and mouse event.
  virtual void DiscardInput() = 0;

  // --- Dialogs -------------------------------------------------------------------------------
  virtual MessageBoxAnswer MessageBox(const MessageBoxSpec& box) = 0;

  // --- Audio ---------------------------------------------------------------------------------
  // The output device (owned by the platform). It may fail to open: then the game is silent.
  virtual AudioDevice& Audio() = 0;
  // True when the machine reports at least one sound output device.
  virtual bool SoundOutputPresent() = 0;
};

// The one global of the engine: the platform the game runs on. Set by the program before the
// game is created; the tests set their own.
Platform& ThePlatform();
void SetPlatform(Platform* platform);

}  // namespace hotaru
