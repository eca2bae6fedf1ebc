/*
 * Each event goes first to the listener, when one is set, and then, when the file opened, out as
 * one JSON line with "t" and "ev" ahead of the event's fields, flushed after every write.
 */
#include "tools/dev_trace.h"

#include "platform/platform.h"

namespace hotaru {

DevTrace::DevTrace(const std::string& path) : file_(std::fopen(path.c_str(), "w")) {}

DevTrace::DevTrace(Listener listener) : listener_(std::move(listener)) {}

DevTrace::~DevTrace() {
  if (file_) std::fclose(file_);
}

void DevTrace::Emit(std::string_view ev, nlohmann::json fields) {
  if (listener_) listener_(ev, fields);
  if (!file_) return;
  nlohmann::ordered_json line;
  line["t"] = ThePlatform().Ticks();
  line["ev"] = ev;
  for (auto& [key, value] : fields.items()) line[key] = value;  // "t" and "ev" stay first
  // The replace handler puts U+FFFD in place of invalid UTF-8 in strings, so a bad byte yields a
  // line rather than an exception.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

}  // namespace hotaru
