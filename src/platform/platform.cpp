/*
 * Keeps the one global platform that SetPlatform sets and ThePlatform returns, and reads the
 * machine's local time for Platform::LocalTime.
 */
#include "platform/platform.h"

#include <cassert>
#include <ctime>

namespace hotaru {
namespace {
Platform* g_platform = nullptr;
}

Platform& ThePlatform() {
  assert(g_platform && "SetPlatform must be called first");
  return *g_platform;
}

CalendarTime Platform::LocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // struct tm counts years from 1900 and months from 0, so both are shifted to calendar values.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace hotaru
