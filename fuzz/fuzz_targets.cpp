/*
 * Holds the fixed table of fuzz targets and the mutation machinery used to vary their seeds.
 * AllTargets builds a table of name, run function and seed function once, and FindTarget searches
 * it by exact name. Mutate copies an input and applies one to four MutateOnce edits, each chosen
 * by a MutationRng whose output depends only on its seed, so the same seed and input always give
 * the same mutant. HexPrefix renders the start of an input for failure messages.
 */
#include "fuzz_targets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "target_list.h"

namespace hotaru::fuzz {

const std::vector<FuzzTarget>& AllTargets() {
  // Built once, on the first call, as a function-local static. FindTarget returns the first entry
  // whose name matches, so the listing order decides between duplicate names.
  static const std::vector<FuzzTarget> targets = {
      {"picture", RunPicture, PictureSeeds},
      {"picture-stages", RunPictureStages, PictureStageSeeds},
      {"jpeg", RunJpeg, JpegSeeds},
      {"png", RunPng, PngSeeds},
      {"wady", RunWady, WadySeeds},
      {"wave", RunWave, WaveSeeds},
      {"archive", RunArchive, ArchiveSeeds},
      {"script", RunScript, ScriptSeeds},
      {"calculator", RunCalculator, CalculatorSeeds},
      {"animation", RunAnimation, AnimationSeeds},
      {"roll-script", RunRollScript, RollScriptSeeds},
      {"save", RunSaveFile, SaveFileSeeds},
      {"global", RunGlobalFiles, GlobalFilesSeeds},
  };
  return targets;
}

const FuzzTarget* FindTarget(std::string_view name) {
  for (const FuzzTarget& t : AllTargets()) {
    if (name == t.name) return &t;
  }
  return nullptr;
}

uint64_t MutationRng::Next() {
  // One SplitMix64 step: the state grows by a fixed odd increment and the result is a mixed copy
  // of it, so two generators with the same seed give the same sequence.
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

namespace {

// Values that sit on the edges decoders test against.
constexpr uint32_t kBoundaryValues[] = {
    0,   1,    2,    3,     4,     15,     16,         127,        128,        255,
    256, 4095, 4096, 65535, 65536, 262144, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};

void MutateOnce(Bytes& data, MutationRng& rng, size_t maxSize) {
  const size_t kinds = 8;
  // An empty buffer always gets an insertion, because every other kind picks a position inside the
  // data. An edit that empties the buffer is followed by an insertion on the next call.
  switch (data.empty() ? 3 : rng.Below(kinds)) {
    case 0:  // flip one bit
      data[rng.Below(data.size())] ^= uint8_t(1u << rng.Below(8));
      break;
    case 1:  // a random byte
      data[rng.Below(data.size())] = uint8_t(rng.Next());
      break;
    case 2: {  // a boundary value as a little-endian integer of 1, 2 or 4 bytes
      // Low byte first: for example, 0x80000000 at width 2 writes two zero bytes. Bytes that would
      // run past the end are dropped.
      const uint32_t v = kBoundaryValues[rng.Below(std::size(kBoundaryValues))];
      const size_t width = size_t(1) << rng.Below(3);
      const size_t at = rng.Below(data.size());
      for (size_t i = 0; i < width && at + i < data.size(); ++i)
        data[at + i] = uint8_t(v >> (8 * i));
      break;
    }
    case 3: {  // insert random bytes
      const size_t count = 1 + rng.Below(16);
      const size_t at = rng.Below(data.size() + 1);
      Bytes extra(count);
      for (uint8_t& b : extra) b = uint8_t(rng.Next());
      data.insert(data.begin() + ptrdiff_t(at), extra.begin(), extra.end());
      break;
    }
    case 4: {  // erase a span
      const size_t at = rng.Below(data.size());
      // The span is clipped at the end: with 5 bytes left from at, a request for 20 erases only 5.
      const size_t count = std::min(data.size() - at, 1 + rng.Below(32));
      data.erase(data.begin() + ptrdiff_t(at), data.begin() + ptrdiff_t(at + count));
      break;
    }
    case 5: {  // repeat a span somewhere else
      const size_t from = rng.Below(data.size());
      const size_t count = std::min(data.size() - from, 1 + rng.Below(64));
      // The span is copied out first, because inserting into data can move its storage and
      // invalidate iterators into it.
      const Bytes span(data.begin() + ptrdiff_t(from), data.begin() + ptrdiff_t(from + count));
      const size_t at = rng.Below(data.size() + 1);
      data.insert(data.begin() + ptrdiff_t(at), span.begin(), span.end());
      break;
    }
    case 6:  // truncate
      data.resize(rng.Below(data.size() + 1));
      break;
    default: {  // copy a span over another place
      const size_t from = rng.Below(data.size());
      const size_t to = rng.Below(data.size());
      const size_t count = std::min({data.size() - from, data.size() - to, 1 + rng.Below(16)});
      // memmove, because the two ranges may overlap; count is clipped so it fits both of them.
      std::memmove(data.data() + to, data.data() + from, count);
      break;
    }
  }
  // Applied after every single edit, so insertions never grow the data past maxSize.
  if (data.size() > maxSize) data.resize(maxSize);
}

}  // namespace

Bytes Mutate(ByteView input, MutationRng& rng, size_t maxSize) {
  // Works on a copy, so the caller's bytes stay unchanged.
  Bytes data(input.begin(), input.end());
  const size_t edits = 1 + rng.Below(4);
  for (size_t i = 0; i < edits; ++i) MutateOnce(data, rng, maxSize);
  return data;
}

std::string HexPrefix(ByteView input, size_t count) {
  std::string out;
  // Room for two hex digits and the terminating NUL.
  char buf[4];
  for (size_t i = 0; i < input.size() && i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", input[i]);
    out += buf;
  }
  // For example, the bytes 01 AB FF with count 2 give "01ab... (3 bytes)".
  if (input.size() > count) out += "...";
  return out + " (" + std::to_string(input.size()) + " bytes)";
}

}  // namespace hotaru::fuzz
