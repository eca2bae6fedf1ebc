/*
 * Turns the text of an input file into commands and feeds them to a headless platform each time
 * the event pump polls. Input commands become injected events. wait and idle hold the list back
 * until a tick deadline, or until the game waits for the player. snap and state write files, and
 * answer queues a reply for a message box. next_, started_ and until_ carry progress from one poll
 * to the next, and NextDeadline tells the pump when the next poll is due. The run ends through
 * RequestTerminate with 0 when the input is finished, 2 when a file cannot be written and 3 when
 * an idle times out.
 */
#include "shell/automation.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "graphics/png_io.h"
#include "shell/game_state.h"
#include "shell/state_dump.h"

namespace hotaru {
namespace {

using Kind = AutomationCommand::Kind;

// The whole word must be a base-10 number within ±1,000,000,000, so "12abc" and "1e3" fail; an
// exception from stol also gives false.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  size_t used = 0;
  try {
    long v = std::stol(s, &used, 10);
    if (used != s.size() || v < -1000000000 || v > 1000000000) return false;
    out = int(v);
  } catch (...) {
    return false;
  }
  return true;
}

std::optional<MouseButton> ParseButton(const std::string& s) {
  if (s == "left") return MouseButton::Left;
  if (s == "right") return MouseButton::Right;
  if (s == "middle") return MouseButton::Middle;
  return std::nullopt;
}

std::optional<Key> ParseKey(const std::string& s) {
  static const std::pair<const char*, Key> keys[] = {
      {"Return", Key::Return}, {"Escape", Key::Escape},     {"space", Key::Space},
      {"BackSpace", Key::BackSpace}, {"Up", Key::Up},       {"Down", Key::Down},
      {"Shift", Key::Shift},   {"Control", Key::Control},   {"F2", Key::F2}};
  for (auto& [name, key] : keys)
    if (s == name) return key;
  return std::nullopt;
}

// Parses one line's words into a command, or returns an error message.
std::string ParseLine(const std::vector<std::string>& w, AutomationCommand& c) {
  // w is never empty, because ParseAutomation skips lines that have no words.
  const std::string& verb = w[0];
  auto argc = w.size() - 1;
  // Takes X and Y plus at most extraMax more words, and a third word names the button: "click 10
  // 20 right" sets x 10, y 20 and the right button. move and dblclick keep the left default.
  auto needXY = [&](size_t extraMax) -> std::string {
    if (argc < 2 || argc > 2 + extraMax) return verb + ": expected X Y";
    if (!ParseInt(w[1], c.x) || !ParseInt(w[2], c.y)) return verb + ": X and Y must be numbers";
    if (argc == 3) {
      auto b = ParseButton(w[3]);
      if (!b) return verb + ": button must be left, right or middle";
      c.button = *b;
    }
    return {};
  };
  int n = 0;
  if (verb == "wait" || verb == "idle") {
    c.kind = verb == "wait" ? Kind::Wait : Kind::Idle;
    // 60000 ms is used only by a bare idle; wait always needs exactly one non-negative number.
    c.ms = 60000;
    if (argc == 0 && verb == "idle") return {};
    if (argc != 1 || !ParseInt(w[1], n) || n < 0) return verb + ": expected milliseconds";
    c.ms = uint32_t(n);
    return {};
  }
  if (verb == "click") { c.kind = Kind::Click; return needXY(1); }
  if (verb == "press") { c.kind = Kind::Press; return needXY(1); }
  if (verb == "release") { c.kind = Kind::Release; return needXY(1); }
  if (verb == "dblclick") { c.kind = Kind::DoubleClick; return needXY(0); }
  if (verb == "move") { c.kind = Kind::Move; return needXY(0); }
  if (verb == "wheel") {
    c.kind = Kind::Wheel;
    if (argc != 1 || !ParseInt(w[1], c.wheel)) return "wheel: expected N";
    return {};
  }
  if (verb == "key") {
    c.kind = Kind::Key;
    if (argc < 1 || argc > 2) return "key: expected NAME [down|up]";
    auto k = ParseKey(w[1]);
    if (!k) return "key: unknown key " + w[1];
    c.key = *k;
    if (argc == 2) {
      if (w[2] == "down") c.keyAction = 1;
      else if (w[2] == "up") c.keyAction = 2;
      else return "key: expected down or up";
    }
    return {};
  }
  if (verb == "pad") {
    c.kind = Kind::Pad;
    static const std::pair<const char*, ControllerButton> names[] = {
        {"a", ControllerButton::A},          {"b", ControllerButton::B},
        {"x", ControllerButton::X},          {"y", ControllerButton::Y},
        {"start", ControllerButton::Start},  {"back", ControllerButton::Back},
        {"leftshoulder", ControllerButton::LeftShoulder},
        {"rightshoulder", ControllerButton::RightShoulder},
        {"up", ControllerButton::DpadUp},    {"down", ControllerButton::DpadDown},
        {"left", ControllerButton::DpadLeft}, {"right", ControllerButton::DpadRight}};
    if (argc < 1 || argc > 2) return "pad: expected BUTTON [down|up]";
    bool found = false;
    for (auto& [name, b] : names)
      if (w[1] == name) c.pad = b, found = true;
    if (!found) return "pad: unknown button " + w[1];
    if (argc == 2) {
      if (w[2] == "down") c.keyAction = 1;
      else if (w[2] == "up") c.keyAction = 2;
      else return "pad: expected down or up";
    }
    return {};
  }
  if (verb == "toolbar") {
    c.kind = Kind::Toolbar;
    static const std::pair<const char*, ToolbarButton> names[] = {
        {"quit", ToolbarButton::Quit}, {"load", ToolbarButton::Load},
        {"save", ToolbarButton::Save}, {"settings", ToolbarButton::Settings}};
    if (argc == 1)
      for (auto& [name, b] : names)
        if (w[1] == name) { c.toolbar = b; return {}; }
    return "toolbar: expected quit, load, save or settings";
  }
  if (verb == "menu") {
    c.kind = Kind::Menu;
    if (argc == 1 && w[1] == "title") { c.menu = MenuItem::Title; return {}; }
    if (argc == 1 && w[1] == "exit") { c.menu = MenuItem::Exit; return {}; }
    return "menu: expected title or exit";
  }
  if (verb == "answer") {
    c.kind = Kind::Answer;
    static const std::pair<const char*, MessageBoxAnswer> names[] = {
        {"ok", MessageBoxAnswer::Ok}, {"cancel", MessageBoxAnswer::Cancel},
        {"yes", MessageBoxAnswer::Yes}, {"no", MessageBoxAnswer::No}};
    if (argc == 1)
      for (auto& [name, a] : names)
        if (w[1] == name) { c.answer = a; return {}; }
    return "answer: expected ok, cancel, yes or no";
  }
  // Two words after snap are accepted only in the form FILE toolbar; any other count goes to the
  // branch below, which wants exactly one word.
  if (verb == "snap" && argc == 2) {
    c.kind = Kind::Snap;
    if (w[2] != "toolbar") return "snap: expected FILE [toolbar]";
    c.path = w[1];
    c.toolbarSnap = true;
    return {};
  }
  if (verb == "snap" || verb == "state") {
    c.kind = verb == "snap" ? Kind::Snap : Kind::State;
    if (argc != 1) return verb + ": expected FILE";
    c.path = w[1];
    return {};
  }
  if (verb == "quit") {
    c.kind = Kind::Quit;
    return argc == 0 ? std::string() : "quit takes no arguments";
  }
  if (verb == "repaint") {
    c.kind = Kind::Repaint;
    return argc == 0 ? std::string() : "repaint takes no arguments";
  }
  return "unknown command " + verb;
}

}  // namespace

ParsedInput ParseAutomation(const std::string& text) {
  ParsedInput result;
  // Editors on some systems start a UTF-8 file with a byte-order mark.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  std::istringstream in(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                         : text);
  std::string raw;
  int lineNo = 0;
  // lineNo counts every line, blank and comment lines included, so error numbers match the file. A
  // trailing carriage return is whitespace to >> and disappears when the line is split.
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' anywhere ends the line, even one inside a word.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    AutomationCommand c;
    c.line = lineNo;
    std::string error = ParseLine(w, c);
    // The first bad line stops the parse: commands holds the lines before it, and error names the
    // bad line.
    if (!error.empty()) {
      result.error = std::to_string(lineNo) + ": " + error;
      return result;
    }
    result.commands.push_back(c);
  }
  return result;
}

Automation::Automation(HeadlessPlatform& platform, std::vector<AutomationCommand> commands)
    : platform_(platform), commands_(std::move(commands)) {}

// Every field is copied whatever the type; the event's type decides which fields apply.
void Automation::Inject(InputEvent::Type type, const AutomationCommand& c) {
  InputEvent e;
  e.type = type;
  e.x = c.x;
  e.y = c.y;
  e.button = c.button;
  e.wheel = c.wheel;
  e.key = c.key;
  e.toolbar = c.toolbar;
  e.menu = c.menu;
  e.controller = c.pad;
  platform_.Inject(e);
}

bool Automation::Step(const AutomationCommand& c) {
  const uint32_t now = platform_.Ticks();
  switch (c.kind) {
    case Kind::Wait:
      if (!started_) {
        started_ = true;
        until_ = now + c.ms;
      }
      // The signed difference keeps this test right when the tick counter wraps: with until_ at
      // 0x10 after a wrap, a now of 0xFFFFFFF8 gives -24 and the command keeps waiting.
      return int32_t(now - until_) >= 0;
    case Kind::Idle:
      if (!started_) {
        started_ = true;
        until_ = now + c.ms;
      }
      // The idle ends as soon as the attached game waits for the player. Without an attached game
      // it can only time out, which asks for code 3 and leaves the command pending.
      if (state_ && WaitsForPlayer(*state_)) return true;
      if (int32_t(now - until_) >= 0) {
        std::fprintf(stderr,
                     "hotaru: input line %d: the game did not wait for the player within %u ms\n",
                     c.line, c.ms);
        platform_.RequestTerminate(3);
      }
      return false;
    case Kind::Click:
      Inject(InputEvent::Type::MouseMove, c);
      Inject(InputEvent::Type::MouseDown, c);
      Inject(InputEvent::Type::MouseUp, c);
      return true;
    case Kind::Press:
      Inject(InputEvent::Type::MouseMove, c);
      Inject(InputEvent::Type::MouseDown, c);
      return true;
    case Kind::Release: Inject(InputEvent::Type::MouseUp, c); return true;
    // A double click is a full click, then the DoubleClick event, then a second button release.
    case Kind::DoubleClick:
      Inject(InputEvent::Type::MouseMove, c);
      Inject(InputEvent::Type::MouseDown, c);
      Inject(InputEvent::Type::MouseUp, c);
      Inject(InputEvent::Type::DoubleClick, c);
      Inject(InputEvent::Type::MouseUp, c);
      return true;
    case Kind::Move: Inject(InputEvent::Type::MouseMove, c); return true;
    case Kind::Wheel: Inject(InputEvent::Type::Wheel, c); return true;
    case Kind::Key:
      if (c.keyAction != 2) Inject(InputEvent::Type::KeyDown, c);
      if (c.keyAction != 1) Inject(InputEvent::Type::KeyUp, c);
      return true;
    case Kind::Pad:
      if (c.keyAction != 2) Inject(InputEvent::Type::ControllerDown, c);
      if (c.keyAction != 1) Inject(InputEvent::Type::ControllerUp, c);
      return true;
    case Kind::Toolbar: Inject(InputEvent::Type::Toolbar, c); return true;
    case Kind::Menu: Inject(InputEvent::Type::Menu, c); return true;
    // Answers are not injected; they wait in answers_ until TakeAnswer hands them out.
    case Kind::Answer: answers_.push_back(c.answer); return true;
    case Kind::Snap: {
      const Bytes png =
          EncodePng(c.toolbarSnap ? platform_.ToolbarSurface() : platform_.WindowSurface());
      return WriteResult(c, std::string(png.begin(), png.end()));
    }
    case Kind::State:
      // When no game is attached, the state command writes nothing and passes.
      return !state_ || WriteResult(c, DumpState(*state_).dump(1) + '\n');
    case Kind::Quit: platform_.InjectClose(); return true;
    case Kind::Repaint: platform_.InjectPaint(); return true;
  }
  return true;
}

bool Automation::WriteResult(const AutomationCommand& c, const std::string& bytes) {
  // The stream is tested only after close, so a failed open, write or flush all end up in the
  // error path.
  std::ofstream out(c.path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  out.close();
  if (out) return true;
  std::fprintf(stderr, "hotaru: input line %d: cannot write %s\n", c.line, c.path.c_str());
  platform_.RequestTerminate(2);
  return false;
}

void Automation::Poll() {
  while (!platform_.TerminateRequested()) {
    if (next_ >= commands_.size()) {
      platform_.RequestTerminate(0);  // the input ended: close without asking
      return;
    }
    const AutomationCommand& c = commands_[next_];
    // A false Step leaves next_ and started_ unchanged, so a pending wait picks up again at the
    // next poll with the same deadline.
    if (!Step(c)) return;
    ++next_;
    started_ = false;
    // Events reach the game before the next command looks at it.
    switch (c.kind) {
      case Kind::Answer:
      case Kind::Snap:
      case Kind::State:
      case Kind::Wait:
      case Kind::Idle: continue;
      default: return;
    }
  }
}

std::optional<uint32_t> Automation::NextDeadline() {
  // After the last command the deadline is now, so the next poll comes at once and ends the run.
  if (next_ >= commands_.size()) return platform_.Ticks();
  const AutomationCommand& c = commands_[next_];
  // A started idle reports its time limit, but it can end earlier, at any poll that finds the game
  // waiting.
  if ((c.kind == Kind::Wait || c.kind == Kind::Idle) && started_) return until_;
  if (c.kind == Kind::Idle) return std::nullopt;  // starts at the next poll
  return platform_.Ticks();
}

std::optional<MessageBoxAnswer> Automation::TakeAnswer() {
  // A box that opens before the commands were polled (at start-up) takes an answer that stands
  // next in the input.
  if (answers_.empty() && next_ < commands_.size() && commands_[next_].kind == Kind::Answer)
    answers_.push_back(commands_[next_++].answer);
  // Answers are handed out in the order their commands ran.
  if (answers_.empty()) return std::nullopt;
  MessageBoxAnswer a = answers_.front();
  answers_.pop_front();
  return a;
}

}  // namespace hotaru
