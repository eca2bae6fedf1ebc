// The screens that own input and the idle pass: one row per game mode, and the overlays (modal
// layers such as the yes/no prompt or the backlog viewer) that sit above the mode and take input
// first. The main loop and the input handlers consult these rows; they never name a screen.
//
// A screen registers its row (RegisterMode / AddOverlay) from its own unit; see
// docs/architecture.md for where that registration line goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "system/input_actions.h"

namespace hotaru {

struct GameState;

// GameMode values: which screen owns input and the idle pass.
enum GameModeId : int32_t {
  kModeScript = 0,
  kModeWindowHidden = 1,
  kModeStaffRoll = 3,
  kModeMap = 4,
  kModeTextRoll = 5,
  kModeGallery = 6,
  kModePictureScroll = 7,
  kModeRecollection = 8,
};
constexpr int kModeCount = 9;  // GameMode values 0..8; 2 and other values have no row

// How an idle step wants its pass paced.
enum class Pacing {
  Normal,  // the pass lasts kPassMs
  Auto,    // the pass lasts 5 x AutoLevel + 15 ms (auto mode)
};

// One game mode. Every member may be null: the mode then does nothing for that event.
struct ModeRow {
  std::string_view Name;
  // GameMode became this mode / is about to become another one (SetGameMode).
  void (*Enter)(GameState&) = nullptr;
  void (*Leave)(GameState&) = nullptr;
  // One idle pass, when no overlay holds it.
  Pacing (*Idle)(GameState&) = nullptr;
  // One 55 ms tick, when no effect runs and no overlay holds the timer.
  void (*Timer)(GameState&) = nullptr;
  // Input that no overlay took; positions are game-surface pixels.
  void (*PointerMove)(GameState&, int x, int y) = nullptr;
  void (*Press)(GameState&, MouseButton, int x, int y) = nullptr;
  void (*Release)(GameState&, MouseButton, int x, int y) = nullptr;
  void (*DoubleClick)(GameState&, int x, int y) = nullptr;
  void (*Wheel)(GameState&, int delta) = nullptr;
  // A key or controller action (key-down only, and the release of SkipWhileHeld never).
  void (*Action)(GameState&, PlayerAction) = nullptr;
  // Draws over the window picture after a repaint copied ScreenSurface there.
  void (*Paint)(GameState&) = nullptr;
};

// Where an overlay sits: the lower the rank, the nearer the top, the earlier it sees input. This
// is the order in which the game's rules test the modal layers.
enum OverlayRank : int {
  kRankDialog = 10,      // a modal dialog over everything
  kRankMenu = 20,        // the pop-up menu of the tool bar's "終了"
  kRankPrompt = 30,      // the yes/no prompt
  kRankBacklog = 40,     // the backlog viewer
  kRankSaveScreen = 50,  // the save and load screen
};

// One overlay. It is open while IsOpen says so (its own state: PromptKind, BacklogOpen, ...);
// opening and closing it is its owner's business. An event handler, when present, takes the
// event: it goes no further down. A null handler lets the event through to the layer below.
struct OverlayRow {
  std::string_view Name;
  int Rank = 0;
  bool (*IsOpen)(const GameState&) = nullptr;
  // A pop-up takes presses even while an effect runs, and a press on it leaves the voice playing
  // (the other layers and the mode come after both of those checks).
  bool Popup = false;
  // While open: the mode's idle step / timer step does not run.
  bool (*HoldsIdle)(const GameState&) = nullptr;
  bool (*HoldsTimer)(const GameState&) = nullptr;
  void (*PointerMove)(GameState&, int x, int y) = nullptr;
  void (*Press)(GameState&, MouseButton, int x, int y) = nullptr;
  void (*Release)(GameState&, MouseButton, int x, int y) = nullptr;
  void (*DoubleClick)(GameState&, int x, int y) = nullptr;
  void (*Wheel)(GameState&, int delta) = nullptr;
  // Sees every key-down action first; returns true when it took it. Click actions it leaves
  // become a click at the pointer, which then comes back through Press.
  bool (*Action)(GameState&, PlayerAction) = nullptr;
  // Draws over the window picture after a repaint (bottom layer first).
  void (*Paint)(GameState&) = nullptr;
};

struct ScreenTable {
  std::array<ModeRow, kModeCount> Modes{};
  std::vector<OverlayRow> Overlays;  // by rank, top first
};

// Registration: a mode's row, and an overlay placed by its rank.
void RegisterMode(ScreenTable& table, int32_t mode, const ModeRow& row);
void AddOverlay(ScreenTable& table, const OverlayRow& row);

// The row of the current GameMode (an empty row for values without one).
const ModeRow& CurrentMode(const GameState& state);
// The topmost open overlay, or null.
const OverlayRow* TopOverlay(const GameState& state);
// Whether an open overlay holds the mode's idle step / timer step.
bool IdleHeld(const GameState& state);
bool TimerHeld(const GameState& state);

// Changes GameMode: the old row's Leave, the new value, the new row's Enter (every change is
// traced).
void SetGameMode(GameState& state, int32_t mode);

// Ready-made handlers for an overlay that takes an event and does nothing with it.
void IgnorePointer(GameState&, int x, int y);
void IgnoreButton(GameState&, MouseButton, int x, int y);
void IgnoreWheel(GameState&, int delta);
// Takes every action but the click actions (Enter, Esc and the controller's clicks then click the
// overlay at the pointer): the keys of the story do not reach through a modal layer.
bool TakeKeys(GameState&, PlayerAction action);
// True for the actions that stand for a click at the pointer.
bool IsClickAction(PlayerAction action);

}  // namespace hotaru
