// The developer trace file: JSON lines, one event a line, each with "t" (clock ms) and "ev"
// first, then the event's fields (see common/trace.h for what the engine reports).
#pragma once

#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/trace.h"

namespace hotaru {

class DevTrace final : public TraceSink {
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
  // Writes one event; "t" is filled in from the platform clock.
  void Emit(std::string_view ev, nlohmann::json fields) override;

 private:
  std::FILE* file_ = nullptr;
  Listener listener_;
};

}  // namespace hotaru
