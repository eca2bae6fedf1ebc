// The libFuzzer entry point of every target: one binary, the target chosen on its command line
// with --target=NAME (libFuzzer leaves flags that start with "--" to the program).
//   hotaru-fuzz --target=script-run CORPUS_FOLDER -max_total_time=60
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "fuzz_targets.h"

namespace {

const hotaru::fuzz::FuzzTarget* target = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i) {
    const std::string_view arg = (*argv)[i];
    if (arg.starts_with("--target=")) target = hotaru::fuzz::FindTarget(arg.substr(9));
  }
  if (!target) {
    std::fprintf(stderr, "hotaru-fuzz: give --target=NAME; the targets:");
    for (const auto& t : hotaru::fuzz::AllTargets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string broken = target->run(hotaru::ByteView(data, size));
  if (!broken.empty()) {
    std::fprintf(stderr, "%s: %s\n", target->name, broken.c_str());
    std::abort();
  }
  return 0;
}
