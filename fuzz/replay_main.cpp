// hotaru-fuzz-replay: runs the fuzz targets without libFuzzer.
//
//   hotaru-fuzz-replay [--target NAME] [--mutations N] [--seed S]
//       every target (or one) over its generated seeds and N mutations of them (default 1000)
//   hotaru-fuzz-replay --target NAME FILE_OR_FOLDER...
//       one target over the given inputs (a crash file or a corpus found by libFuzzer)
//   hotaru-fuzz-replay --write-seeds FOLDER
//       writes each target's seeds to FOLDER/NAME/, a starting corpus for libFuzzer
//
// Exit status 0 when every promise held, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace fs = std::filesystem;
using namespace hotaru;
using namespace hotaru::fuzz;

namespace {

// Reads the whole file in binary mode, so zero bytes and CR/LF reach the target exactly as they
// are stored.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one input; prints and counts a broken promise.
bool RunOne(const FuzzTarget& target, ByteView input, const std::string& label) {
  // An empty string from run means every promise held; any other text names the broken one and is
  // printed with the input's leading bytes in hex, and RunOne then returns false for the caller to
  // count.
  const std::string broken = target.run(input);
  if (broken.empty()) return true;
  std::fprintf(stderr, "%s: %s: %s\n  input %s\n", target.name, label.c_str(), broken.c_str(),
               HexPrefix(input).c_str());
  return false;
}

// Returns 2, kept apart from the 1 that main returns when a promise breaks.
int Usage() {
  std::fprintf(stderr,
               "usage: hotaru-fuzz-replay [--target NAME] [--mutations N] [--seed S] [PATH...]\n"
               "       hotaru-fuzz-replay --write-seeds FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string targetName, seedFolder;
  size_t mutations = 1000;
  uint64_t seed = 1;
  std::vector<fs::path> paths;
  // An option takes its value only when one follows, so a trailing "--target" falls through to the
  // dash case and prints usage; strtoull reads a non-number as 0, so "--mutations x" runs no
  // mutations.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--target" && hasValue) {
      targetName = argv[++i];
    } else if (arg == "--mutations" && hasValue) {
      mutations = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--seed" && hasValue) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--write-seeds" && hasValue) {
      seedFolder = argv[++i];
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      paths.emplace_back(arg);
    }
  }

  std::vector<const FuzzTarget*> targets;
  // With no --target every target is chosen; an unknown name lists the known ones and exits 2
  // before any input is read.
  if (targetName.empty()) {
    for (const FuzzTarget& t : AllTargets()) targets.push_back(&t);
  } else if (const FuzzTarget* t = FindTarget(targetName)) {
    targets.push_back(t);
  } else {
    std::fprintf(stderr, "no fuzz target '%s'; the targets:", targetName.c_str());
    for (const FuzzTarget& t : AllTargets()) std::fprintf(stderr, " %s", t.name);
    std::fprintf(stderr, "\n");
    return 2;
  }

  // --write-seeds comes before paths and mutations: it writes the chosen targets' seeds as seed-0,
  // seed-1 and so on, replacing files of those names, and ends the run.
  if (!seedFolder.empty()) {
    for (const FuzzTarget* t : targets) {
      const fs::path folder = fs::path(seedFolder) / t->name;
      fs::create_directories(folder);
      size_t n = 0;
      for (const Bytes& s : t->seeds()) {
        std::ofstream out(folder / ("seed-" + std::to_string(n++)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
      }
      std::printf("%s: %zu seeds in %s\n", t->name, n, folder.c_str());
    }
    return 0;
  }

  size_t runs = 0, failures = 0;
  if (!paths.empty()) {
    // Given inputs belong to one target, so exactly one must be chosen.
    if (targets.size() != 1) {
      std::fprintf(stderr, "inputs need --target NAME\n");
      return 2;
    }
    for (const fs::path& p : paths) {
      std::vector<fs::path> files;
      // A folder is walked with all its subfolders, and only regular files are run, each reported
      // under its own path.
      if (fs::is_directory(p)) {
        for (const auto& e : fs::recursive_directory_iterator(p)) {
          if (e.is_regular_file()) files.push_back(e.path());
        }
      } else {
        files.push_back(p);
      }
      for (const fs::path& f : files) {
        ++runs;
        if (!RunOne(*targets[0], ReadFile(f), f.string())) ++failures;
      }
    }
  } else {
    for (const FuzzTarget* t : targets) {
      const std::vector<Bytes> seeds = t->seeds();
      for (size_t i = 0; i < seeds.size(); ++i) {
        ++runs;
        if (!RunOne(*t, seeds[i], "seed " + std::to_string(i))) ++failures;
      }
      // The generator starts afresh for each target with the same seed, so a target's mutations do
      // not depend on which targets ran before it, and a reported mutation number can be replayed
      // with --target and the same --seed.
      MutationRng rng(seed);
      // The empty check keeps Below from being asked for a pick among zero seeds.
      for (size_t i = 0; i < mutations && !seeds.empty(); ++i) {
        const Bytes input = Mutate(seeds[rng.Below(seeds.size())], rng);
        ++runs;
        if (!RunOne(*t, input, "mutation " + std::to_string(i))) ++failures;
      }
    }
  }
  std::printf("%zu inputs, %zu broken\n", runs, failures);
  return failures == 0 ? 0 : 1;
}
