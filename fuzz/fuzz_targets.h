// Fuzz targets over the pure decoders and parsers of hotaru_core. Each target takes any bytes and
// must not crash, hang, leak or touch memory outside its buffers; beyond that it checks what the
// decoder promises about its result (sizes, untouched outputs on refusal, round trips).
//
// The same targets serve three drivers: the libFuzzer entry points (HOTARU_FUZZ=ON with clang),
// the replay driver hotaru-fuzz-replay (any compiler) and the unit test that replays the seeds and
// a fixed set of mutations of them in every build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.h"

namespace hotaru::fuzz {

// Runs one input. Returns an empty string when every promise held, else what was broken.
using TargetFn = std::string (*)(ByteView input);
// Valid inputs made with the encoders: the starting corpus.
using SeedFn = std::vector<Bytes> (*)();

struct FuzzTarget {
  const char* name;
  TargetFn run;
  SeedFn seeds;
};

const std::vector<FuzzTarget>& AllTargets();
// The target of that name, or nullptr.
const FuzzTarget* FindTarget(std::string_view name);

// A small deterministic generator for the mutations (SplitMix64).
class MutationRng {
 public:
  explicit MutationRng(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 to bound - 1; bound must be positive.
  size_t Below(size_t bound) { return size_t(Next() % bound); }

 private:
  uint64_t state_;
};

// One to four random edits of `input` (bit flips, boundary values written over bytes and
// little-endian integers, inserted, erased, repeated or truncated spans), at most maxSize bytes.
Bytes Mutate(ByteView input, MutationRng& rng, size_t maxSize = 1 << 16);

// Hex of the first bytes of an input, for failure messages.
std::string HexPrefix(ByteView input, size_t count = 48);

}  // namespace hotaru::fuzz
