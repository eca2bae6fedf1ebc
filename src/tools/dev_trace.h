// The developer trace: where the engine reports script errors ("無効数式", "GRA:%s", ...) and what
// it does (scripts loaded, mode changes, transitions, sounds, message boxes), for script writers
// and for automated tests. JSON lines, one event a line, each with "t" (clock ms) and "ev".
// When no trace file is open every call costs one test of a null pointer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace hotaru {

struct GameState;

class DevTrace {
 public:
  // Opens the file for writing; Ok() tells whether that worked.
  explicit DevTrace(const std::string& path);
  // Hands every event to a function instead of a file (for tools that act on script errors).
  using Listener = std::function<void(std::string_view ev, const nlohmann::json& fields)>;
  explicit DevTrace(Listener listener);
  ~DevTrace();
  DevTrace(const DevTrace&) = delete;
  DevTrace& operator=(const DevTrace&) = delete;

  bool Ok() const { return file_ != nullptr || listener_ != nullptr; }
  // Writes one event; "t" is filled in from the platform clock. Text values must be UTF-8.
  void Emit(std::string_view ev, nlohmann::json fields);

 private:
  std::FILE* file_ = nullptr;
  Listener listener_;
};

// The trace hook of the scripts: channel 3 carries script errors. The message is Shift-JIS.
void Trace(GameState& state, int channel, std::string_view sjisMessage);
// Any other event ("script", "mode", "transition", "sound", "msgbox", "quit", ...).
void TraceEvent(GameState& state, std::string_view ev, nlohmann::json fields);
// True when someone listens; use it to skip building costly messages.
bool Tracing(const GameState& state);

}  // namespace hotaru
