// The game object: owns GameState and the services beside it, receives the platform's events
// and runs the message loop (events, then an idle pass, until the window closes).
#pragma once

#include <memory>

#include "platform/platform.h"
#include "shell/lifecycle.h"

namespace hotaru {

struct GameState;
class SettingsStore;
class TraceSink;
class SoundSystem;
class GlyphCache;

class Game : public EventHandler {
 public:
  // The platform must be set (SetPlatform) first. configDir holds the settings file.
  Game(const StartupOptions& options, const std::string& configDir, TraceSink* trace);
  ~Game() override;

  // Runs until the window closes or the platform ends the run; returns the exit code.
  int Run();

  GameState& State() { return *state_; }

  void OnInput(const InputEvent& event) override;
  void OnTimer() override;
  void OnPaint() override;
  void OnCloseRequest() override;

 private:
  std::unique_ptr<GameState> state_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SoundSystem> sound_;
  std::unique_ptr<GlyphCache> glyphs_;
};

}  // namespace hotaru
