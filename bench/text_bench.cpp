// Story text: typing one character on the glyph path and redrawing a full page, with the glyphs
// already in the cache (the steady state of a running game). The page redraw runs inside every
// screen update; its budget is a small part of the 30 ms main-loop pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "graphics/glyph_cache.h"
#include "graphics/glyphs.h"
#include "pictures.h"
#include "platform/headless/headless_platform.h"
#include "shell/game_state.h"
#include "text/message_window.h"

namespace {

using namespace hotaru;

// A game state on the headless platform over a demo background, window shown.
struct TextBench {
  HeadlessPlatform platform;
  GlyphCache glyphs;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();

  TextBench() {
    SetPlatform(&platform);
    state->Services.Glyphs = &glyphs;
    state->Layers.ComposeSurface = demo::Landscape(800, 600, 1);
    state->Layers.ScreenSurface = state->Layers.ComposeSurface;
    state->Text.WindowVisible = true;
  }
  ~TextBench() { SetPlatform(nullptr); }
};

// 20 full-width characters: a line of narration from column 2 to 41.
const std::string kLine =
    "\x8d\xa1\x93\xfa\x82\xcd\x82\xa2\x82\xa2\x93\x56\x8b\x43\x82\xbe\x82\xcb\x81\x42\x90\xec"
    "\x82\xcc\x95\x94\x82\xcc\x8c\xf5\x82\xaa\x82\xb7\x82\xab\x82\xbe\x81\x42";

void BM_TypeCharacter_Glyph(benchmark::State& s) {
  TextBench b;
  GameState& state = *b.state;
  const std::string ch = "\x8c\xf5";  // 光
  state.Text.TextCursor = {0, 2};
  PutChar(state, ch);  // warm the cache
  for (auto _ : s) {
    state.Text.TextCursor = {1, 20};
    PutChar(state, ch);
    benchmark::DoNotOptimize(state.Layers.ScreenSurface.Pixels.data());
  }
}
BENCHMARK(BM_TypeCharacter_Glyph);

void BM_RedrawPageText(benchmark::State& s) {
  TextBench b;
  GameState& state = *b.state;
  for (int line = 0; line < 3; ++line) {
    state.Text.TextCursor = {line, 0};
    state.Text.TextColour = line;  // three colours: the colour changes are part of the work
    for (size_t i = 0; i < kLine.size(); i += 2) PutChar(state, kLine.substr(i, 2));
  }
  for (auto _ : s) {
    RedrawPageText(state);
    benchmark::DoNotOptimize(state.Layers.ScreenSurface.Pixels.data());
  }
}
BENCHMARK(BM_RedrawPageText);

void BM_RedrawPageText_Plain(benchmark::State& s) {
  TextBench b;
  GameState& state = *b.state;
  state.Settings.FONTAA = 0;
  for (int line = 0; line < 3; ++line) {
    state.Text.TextCursor = {line, 0};
    for (size_t i = 0; i < kLine.size(); i += 2) PutChar(state, kLine.substr(i, 2));
  }
  for (auto _ : s) {
    RedrawPageText(state);
    benchmark::DoNotOptimize(state.Layers.ScreenSurface.Pixels.data());
  }
}
BENCHMARK(BM_RedrawPageText_Plain);

}  // namespace
