// The developer trace as the engine sees it: a sink of events (script errors such as "無効数式"
// and "GRA:%s", scripts loaded, mode changes, transitions, sounds, message boxes) for script
// writers and automated tests. The engine holds a TraceSink pointer (GameState's services); null
// means nobody listens, and every call then costs one test of a null pointer. The file writer
// is tools/dev_trace.h.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "common/sjis.h"

namespace hotaru {

class TraceSink {
 public:
  // One event; the sink adds the clock. Text values must be UTF-8.
  virtual void Emit(std::string_view ev, nlohmann::json fields) = 0;

 protected:
  ~TraceSink() = default;
};

// Any event ("script", "mode", "transition", "sound", "msgbox", "quit", ...).
inline void TraceEvent(TraceSink* sink, std::string_view ev, nlohmann::json fields) {
  if (sink) sink->Emit(ev, std::move(fields));
}

// The trace hook of the scripts: channel 3 carries script errors. The message is Shift-JIS.
inline void Trace(TraceSink* sink, int channel, std::string_view sjisMessage) {
  if (sink) sink->Emit("trace", {{"channel", channel}, {"msg", sjis::ToUtf8Lossy(sjisMessage)}});
}

}  // namespace hotaru
