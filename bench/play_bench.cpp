// The player's interface: moving the pointer between two lines of a window choice (the list is
// rebuilt from the kept screen, blended and its four lines drawn), and opening the backlog with a
// full panel of text and closing it again. Both happen inside input events; the budget is a
// small part of the 30 ms main-loop pass.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "graphics/glyph_cache.h"
#include "interface.h"
#include "pictures.h"
#include "platform/headless/headless_platform.h"
#include "script/script_compiler.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "text/backlog.h"
#include "text/choices.h"

namespace {

using namespace hotaru;

struct PlayBench {
  HeadlessPlatform platform;
  GlyphCache glyphs;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();

  PlayBench() {
    SetPlatform(&platform);
    state->Services.Glyphs = &glyphs;
    state->Layers.ComposeSurface = demo::Landscape(800, 600, 1);
    state->Layers.ScreenSurface = state->Layers.ComposeSurface;
  }
  ~PlayBench() { SetPlatform(nullptr); }
};

void BM_WindowChoiceHoverChange(benchmark::State& s) {
  PlayBench b;
  GameState& state = *b.state;
  const CompiledScript script =
      CompileScriptSource("*select\n{川へ行く\n{家に帰る\n{葵を待つ\n{もう少し考える\n}\n");
  InstallScript(state, "bench", script.bytes, kLoadMain);
  state.Script.ScriptPos = 8;  // after "*select"
  OfferChoice(state);
  state.Choice.ListPicture = demo::ChoiceList(4);
  int line = 0;
  for (auto _ : s) {
    HoverChoice(state, 400, 160 + 30 * line);
    line ^= 1;
    benchmark::DoNotOptimize(state.Layers.ScreenSurface.Pixels.data());
  }
}
BENCHMARK(BM_WindowChoiceHoverChange)->Unit(benchmark::kMicrosecond);

void BM_BacklogOpenAndClose(benchmark::State& s) {
  PlayBench b;
  GameState& state = *b.state;
  state.Text.BacklogSheet = demo::BacklogArrows();
  // 22 lines of 20 full-width characters.
  const std::string line =
      "\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xbe\x82\xcb\x81\x42\x90\xec"
      "\x82\xcc\x95\x94\x82\xcc\x8c\xf5\x82\xaa\x82\xb7\x82\xab\x82\xbe\x81\x42";
  for (int i = 0; i < 22; ++i) {
    for (char c : line) AppendBacklog(state, uint8_t(c));
    CloseBacklogLine(state);
  }
  for (auto _ : s) {
    OpenBacklog(state);
    CloseBacklog(state);
    benchmark::DoNotOptimize(state.Layers.ScreenSurface.Pixels.data());
  }
}
BENCHMARK(BM_BacklogOpenAndClose)->Unit(benchmark::kMicrosecond);

}  // namespace
