// libFuzzer entry point of one target, chosen at compile time by HOTARU_FUZZ_TARGET_NAME.
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const hotaru::fuzz::FuzzTarget* target = hotaru::fuzz::FindTarget(HOTARU_FUZZ_TARGET_NAME);
  if (!target) std::abort();
  const std::string broken = target->run(hotaru::ByteView(data, size));
  if (!broken.empty()) {
    std::fprintf(stderr, "%s: %s\n", target->name, broken.c_str());
    std::abort();
  }
  return 0;
}
