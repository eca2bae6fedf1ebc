// Script engine costs: the linear scans every jump makes, loading, and the calculator.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "script/expression.h"
#include "script/script_memory.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

// A full-size script of text lines with labels sprinkled in ("：" colons inside the text too),
// the wanted label last.
Bytes BigScript() {
  // Appends NUL-terminated lines until within 64 bytes of kScriptBufferSize; every 50th line (n =
  // 0, 50, 100, ...) is a ":labelN" label and the rest are text with ":L" inside, so a label
  // search must skip colons in mid-line. ":wanted" goes last, so FindLabel passes every line
  // before finding it.
  Bytes out;
  const std::string text = "\x81\x75\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd:L\x81\x76";
  int n = 0;
  while (out.size() < size_t(kScriptBufferSize) - 64) {
    std::string line = (n % 50 == 0) ? ":label" + std::to_string(n) : text + std::to_string(n);
    out.insert(out.end(), line.begin(), line.end());
    out.push_back(0);
    ++n;
  }
  const std::string last = ":wanted";
  out.insert(out.end(), last.begin(), last.end());
  out.push_back(0);
  return out;
}

struct Loaded {
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
  // The script is installed once here, which keeps loading out of the timed searches below.
  Loaded() { InstallScript(*state, "big", BigScript(), kLoadMain); }
};

void BM_FindLabelWholeScript(benchmark::State& s) {
  Loaded l;
  for (auto _ : s) benchmark::DoNotOptimize(FindLabel(*l.state, "wanted"));
  // Throughput counts the whole script per search, since the wanted label is the last line.
  s.SetBytesProcessed(int64_t(s.iterations()) * l.state->Script.ScriptLength);
}
BENCHMARK(BM_FindLabelWholeScript);

void BM_FindLineStartingMissing(benchmark::State& s) {
  Loaded l;
  // No line of BigScript starts with '}', so the scan from offset 0 runs to the end without a
  // match.
  for (auto _ : s) benchmark::DoNotOptimize(FindLineStarting(*l.state, 0, '}'));
  s.SetBytesProcessed(int64_t(s.iterations()) * l.state->Script.ScriptLength);
}
BENCHMARK(BM_FindLineStartingMissing);

void BM_LoadFullScript(benchmark::State& s) {
  auto state = std::make_unique<GameState>();
  const Bytes script = BigScript();
  // The state and script are made once, outside the loop, so only InstallScript is timed.
  for (auto _ : s) InstallScript(*state, "big", script, kLoadMain);
  s.SetBytesProcessed(int64_t(s.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_LoadFullScript);

void BM_EvaluateExpression(benchmark::State& s) {
  auto state = std::make_unique<GameState>();
  for (auto _ : s) benchmark::DoNotOptimize(Evaluate(*state, "V001+V002*3-R100/2_&255"));
}
BENCHMARK(BM_EvaluateExpression);

void BM_TestCondition(benchmark::State& s) {
  auto state = std::make_unique<GameState>();
  for (auto _ : s) benchmark::DoNotOptimize(Test(*state, "(V001>=10&F002=1|T0003=0)"));
}
BENCHMARK(BM_TestCondition);

void BM_AssignList(benchmark::State& s) {
  auto state = std::make_unique<GameState>();
  for (auto _ : s) Assign(*state, "v001 = v001+1; f002=1; s005=3");
}
BENCHMARK(BM_AssignList);

}  // namespace
}  // namespace hotaru
