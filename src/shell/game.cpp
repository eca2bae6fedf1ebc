/*
 * Owns GameState and its services, makes itself the platform's event handler and runs FormCreate
 * before starting the timer. Run alternates message processing with idle passes until the window
 * closes or the platform terminates, then tears down. The event callbacks forward to the lifecycle
 * and main-loop functions with the shared state.
 */
#include "shell/game.h"

#include "audio/sound_system.h"
#include "common/trace.h"
#include "graphics/glyph_cache.h"
#include "shell/game_state.h"
#include "shell/main_loop.h"
#include "shell/settings_store.h"
#include "system/input.h"

namespace hotaru {

Game::Game(const StartupOptions& options, const std::string& configDir, TraceSink* trace)
    : state_(std::make_unique<GameState>()),
      store_(std::make_unique<SettingsStore>(configDir)),
      sound_(std::make_unique<SoundSystem>(ThePlatform().Audio())),
      glyphs_(std::make_unique<GlyphCache>()) {
  state_->Services.Trace = trace;
  state_->Services.Store = store_.get();
  state_->Services.Sound = sound_.get();
  state_->Services.Glyphs = glyphs_.get();
  Platform& platform = ThePlatform();
  platform.SetEventHandler(this);
  FormCreate(*state_, options);
  platform.SetTimer(kTimerIntervalMs);
}

Game::~Game() { ThePlatform().SetEventHandler(nullptr); }

int Game::Run() {
  Platform& platform = ThePlatform();
  GameState& state = *state_;
  while (!state.WindowClosed && !platform.TerminateRequested()) {
    platform.ProcessMessages();
    // A close or terminate raised while the messages were handled skips the idle pass.
    if (state.WindowClosed || platform.TerminateRequested()) break;
    AppIdle(state);
  }
  platform.SetTimer(0);
  FormDestroy(state);
  int code = platform.TerminateRequested() ? platform.ExitCode() : 0;
  // Start-up failures turn a clean exit into 1: a missing archive, then closing the window, gives
  // code 1.
  if (code == 0 && !state.StartupFailures.empty()) code = 1;
  TraceEvent(state.Services.Trace, "quit", {{"code", code}});
  return code;
}

void Game::OnInput(const InputEvent& event) { HandleInput(*state_, event); }

void Game::OnTimer() { Timer1Timer(*state_); }

void Game::OnPaint() { PBPaint(*state_); }

void Game::OnCloseRequest() { CloseMainWindow(*state_); }

}  // namespace hotaru
