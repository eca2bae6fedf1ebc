#include "platform/platform.h"

#include <cassert>

namespace hotaru {
namespace {
Platform* g_platform = nullptr;
}

Platform& ThePlatform() {
  assert(g_platform && "SetPlatform must be called first");
  return *g_platform;
}

void SetPlatform(Platform* platform) { g_platform = platform; }

}  // namespace hotaru
