// Automation of a headless run: the commands of an input file, taken from inside the event
// pump so that they also act during transitions and other effect loops.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"

namespace hotaru {

struct GameState;

struct AutomationCommand {
  enum class Kind {
    Wait, Idle, Click, Press, Release, DoubleClick, Move, Wheel, Key, Pad, Toolbar, Menu, Answer,
    Snap, State, Quit, Repaint
  };
  Kind kind = Kind::Wait;
  int line = 0;  // in the input file
  uint32_t ms = 0;
  int x = 0, y = 0;
  MouseButton button = MouseButton::Left;
  int wheel = 0;
  Key key = Key::Other;
  int keyAction = 0;  // 0 press and release, 1 down, 2 up (keys and controller buttons)
  ControllerButton pad = ControllerButton::Other;
  bool toolbarSnap = false;  // snap: the tool-bar strip instead of the game surface
  ToolbarButton toolbar = ToolbarButton::Quit;
  MenuItem menu = MenuItem::Exit;
  MessageBoxAnswer answer = MessageBoxAnswer::Ok;
  std::string path;
};

struct ParsedInput {
  std::vector<AutomationCommand> commands;
  std::string error;  // "LINE: message" for the first bad line; empty when all is well
};

// Parses an input file's text: one command a line, '#' starts a comment; a UTF-8 byte-order
// mark at the head is passed over.
ParsedInput ParseAutomation(const std::string& text);

class Automation : public HeadlessDriver {
 public:
  Automation(HeadlessPlatform& platform, std::vector<AutomationCommand> commands);
  // The game the commands look at (snap, state, idle). Set once the game exists.
  void Attach(GameState* state) { state_ = state; }

  void Poll() override;
  std::optional<uint32_t> NextDeadline() override;
  std::optional<MessageBoxAnswer> TakeAnswer() override;

 private:
  // Runs the current command; true when the next one may run in the same poll.
  bool Step(const AutomationCommand& c);
  void Inject(InputEvent::Type type, const AutomationCommand& c);
  // Writes the file of a snap or state command; a file that cannot be written ends the run with
  // exit code 2 and a line on stderr (false).
  bool WriteResult(const AutomationCommand& c, const std::string& bytes);

  HeadlessPlatform& platform_;
  GameState* state_ = nullptr;
  std::vector<AutomationCommand> commands_;
  size_t next_ = 0;
  bool started_ = false;  // the current wait or idle has begun
  uint32_t until_ = 0;    // its end (wait) or its limit (idle)
  std::deque<MessageBoxAnswer> answers_;
};

}  // namespace hotaru
