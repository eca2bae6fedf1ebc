// GameState: the one record of runtime state, owned by the game object for the whole run and
// passed by reference to every subsystem. Plain data with initialised members; each subsystem
// owns the part it names and reads the rest. Allocate it on the heap (it holds the two fixed
// 256 KiB script buffers).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_state.h"
#include "common/rng.h"
#include "graphics/layer_state.h"
#include "graphics/screen_overlays.h"
#include "modes/animation/animation_state.h"
#include "modes/objects/object_state.h"
#include "modes/staff_roll/roll_state.h"
#include "resources/archive_index.h"
#include "script/command_hooks.h"
#include "script/script_state.h"
#include "script/variable_store.h"
#include "shell/settings.h"
#include "system/input_state.h"
#include "system/save_screen_state.h"
#include "system/screens.h"
#include "text/choice_state.h"
#include "text/text_state.h"

namespace hotaru {

class TraceSink;
class SoundSystem;
class GlyphCache;
class SettingsStore;

// The services GameState points to: objects with behaviour (files, threads, caches) that live
// beside the state for the whole run. Not owned; null when absent.
struct EngineServices {
  TraceSink* Trace = nullptr;
  SoundSystem* Sound = nullptr;
  GlyphCache* Glyphs = nullptr;
  SettingsStore* Store = nullptr;
};

// The rows the layers registered: lower layers consult them instead of calling up (the main loop
// and the input handlers the screens, the graphics what is drawn over a new screen, the
// dispatcher the commands of the screens and the shell). Filled by RegisteredTables
// (shell/registration.cpp) whenever a GameState is made; code, not state: never saved.
struct EngineTables {
  ScreenOverlayList ScreenOverlays;
  CommandHandlers Commands;
  ScreenTable Screens;
};
EngineTables RegisteredTables();

struct GameState {
  // Start-up and shell.
  bool QuitRequested = false;
  // What the failed start-up checks found, one line each (UTF-8): the run ends with exit code 1
  // and the program repeats them on stderr.
  std::vector<std::string> StartupFailures;
  int32_t CpuLevel = 2;
  bool SoundDevicePresent = false;
  bool FirstPassPending = false;
  bool BoldStyle = false;
  SettingValues Settings;
  std::string GameDir;  // where the mg_*.mbl archives are
  std::string SaveDir;  // where save/, save0.dat, kaiso.dat and MOST0.dat live
  std::array<int32_t, 500> RecollectionTable{};

  // Main loop.
  bool WindowClosed = false;  // the main window has closed: the message loop ends
  int32_t GameMode = kModeScript;
  int32_t PassCounter = 0;
  int32_t TimerTicks = 0;
  int32_t CdCheckCountdown = 10;
  int32_t SaveLoadScreen = 0;
  int32_t PromptKind = 0;
  bool EffectBusy = false;
  bool TransitionRunning = false;
  int32_t SkipRequest = 0;
  int32_t SkipState = 0;
  int32_t ClickWait = 0;
  int32_t InteractionKind = 0;
  int32_t TextWaitTicks = 0;
  bool WaitVoiceEnd = false;
  int32_t AutoLevel = 0;
  int32_t AutoDelay = 0;
  int32_t ClickDebounce = 0;
  int32_t StoredEngineFlag = 0;  // a register save files keep without any other use
  Rng Random;

  // Player interface.
  std::array<int32_t, 7> ButtonStates{};  // message-window buttons: 0 normal, 1 lit, 2 hover
  int32_t HoveredButton = 0;
  bool SaveCaptionBlue = false;  // the tool bar's "セーブ" caption while auto mode is on
  bool SceneViewing = false;     // a scene replayed from the gallery
  std::string SaveTitle;         // set by "title", written into save files (63 bytes at most)
  std::string SceneName;         // the script a scene replay started from

  // Subsystems.
  ArchiveSet Archives;
  ScriptState Script;
  VariableStore Vars;
  std::array<std::array<char, 32>, 20> NameSlots{};
  LayerState Layers;
  TextState Text;
  ChoiceState Choice;
  InputState Input;
  SaveScreenState SaveScreen;
  SoundState Sound;
  AnimationState Anim;
  ObjectState Objects;
  RollState Roll;
  EndingScrollState EndingScroll;

  EngineServices Services;
  EngineTables Tables = RegisteredTables();
};

}  // namespace hotaru
