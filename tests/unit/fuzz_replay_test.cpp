// Every fuzz target over its seeds and a fixed set of mutations of them, in every build: the
// decoders stay safe on damaged data even where libFuzzer is not at hand.
#include <gtest/gtest.h>

#include "fuzz_targets.h"

namespace hotaru::fuzz {
namespace {

// The loop also stops early once five mutations have failed.
constexpr size_t kMutationsPerTarget = 1000;

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

// run returns an empty string when every check holds and a description otherwise. All seeds must
// pass first; then mutated copies of randomly chosen seeds are tried.
TEST_P(FuzzReplay, SeedsAndMutationsKeepEveryPromise) {
  const FuzzTarget& target = GetParam();
  const std::vector<Bytes> seeds = target.seeds();
  ASSERT_FALSE(seeds.empty());
  for (size_t i = 0; i < seeds.size(); ++i) {
    EXPECT_EQ(target.run(seeds[i]), "") << "seed " << i << ": " << HexPrefix(seeds[i]);
  }
  // A fixed seed gives the same mutations on every run, so a failing input can be reproduced.
  MutationRng rng(20261212);
  size_t failures = 0;
  for (size_t i = 0; i < kMutationsPerTarget && failures < 5; ++i) {
    const Bytes input = Mutate(seeds[rng.Below(seeds.size())], rng);
    const std::string broken = target.run(input);
    if (!broken.empty()) {
      ++failures;
      ADD_FAILURE() << "mutation " << i << ": " << broken << "\n  input " << HexPrefix(input, 256);
    }
  }
}

// Each '-' becomes '_' because gtest parameter names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(AllTargets, FuzzReplay, ::testing::ValuesIn(AllTargets()),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(FuzzMutation, IsDeterministicAndStaysWithinTheLimit) {
  const Bytes seed(100, 0x55);
  MutationRng a(7), b(7);
  for (int i = 0; i < 200; ++i) {
    // Two generators with the same seed must give identical mutations, and the 120-byte cap holds
    // even when growing the 100-byte seed.
    const Bytes x = Mutate(seed, a, 120), y = Mutate(seed, b, 120);
    ASSERT_EQ(x, y);
    ASSERT_LE(x.size(), 120u);
  }
  MutationRng c(7);
  size_t changed = 0;
  for (int i = 0; i < 200; ++i) changed += Mutate(seed, c) != seed;
  // More than 150 of 200 mutations at the default limit must differ from the seed.
  EXPECT_GT(changed, 150u);
}

}  // namespace
}  // namespace hotaru::fuzz
