// The mode table and the overlay stack: a screen plugs in by registering its rows, and the main
// loop, the input handlers and the dispatcher reach it without naming it.
#include "system/screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/layers.h"
#include "script/command_hooks.h"
#include "script/executor.h"
#include "script/script_compiler.h"
#include "script/script_memory.h"
#include "shell/main_loop.h"
#include "support/engine_fixture.h"
#include "system/input.h"

namespace hotaru {
namespace {

// What the rows below were asked to do, in order (handlers are plain functions).
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
void Note(std::string what) {
  Log().push_back(std::move(what));
}

class ScreensTest : public test::EngineTest {
 protected:
  ScreensTest() { Log().clear(); }

  ScreenTable& screens() { return state().Tables.Screens; }

  // A screen in the map's game mode that notes every event.
  void RegisterNotingMode() {
    RegisterMode(
        screens(), kModeMap,
        {.Name = "noting",
         .Enter = [](GameState&) { Note("enter"); },
         .Leave = [](GameState&) { Note("leave"); },
         .Idle =
             [](GameState&) {
               Note("idle");
               return Pacing::Normal;
             },
         .Timer = [](GameState&) { Note("timer"); },
         .PointerMove = [](GameState&, int x,
                           int y) { Note("move " + std::to_string(x) + "," + std::to_string(y)); },
         .Press = [](GameState&, MouseButton, int, int) { Note("press"); },
         .Release = [](GameState&, MouseButton, int, int) { Note("release"); },
         .DoubleClick = [](GameState&, int, int) { Note("double"); },
         .Wheel = [](GameState&, int d) { Note("wheel " + std::to_string(d)); },
         .Action = [](GameState&, PlayerAction) { Note("action"); },
         .Paint = [](GameState&) { Note("paint"); }});
  }

  void Press(int x, int y) { PBMouseDown(state(), MouseButton::Left, x, y); }
};

TEST_F(ScreensTest, ARegisteredModeGetsEveryEventOfItsGameMode) {
  RegisterNotingMode();
  SetGameMode(state(), kModeMap);
  AppIdle(state());
  Timer1Timer(state());
  PBMouseMove(state(), 10, 20);
  Press(1, 1);
  PBMouseUp(state(), MouseButton::Left, 1, 1);
  PBDblClick(state(), 1, 1);
  FormMouseWheel(state(), -2);
  PerformAction(state(), PlayerAction::ToggleHide, true);
  PerformAction(state(), PlayerAction::ToggleHide, false);  // key-ups do not reach a mode
  PBPaint(state());
  SetGameMode(state(), kModeScript);
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"enter", "idle", "timer", "move 10,20", "press", "release",
                                      "double", "wheel -2", "action", "paint", "leave"}));
}

TEST_F(ScreensTest, EffectsHoldTheModesInputAndTimerButNotItsIdlePass) {
  RegisterNotingMode();
  state().GameMode = kModeMap;
  state().EffectBusy = true;
  Timer1Timer(state());
  PBMouseMove(state(), 1, 1);
  Press(1, 1);
  FormMouseWheel(state(), 1);
  PerformAction(state(), PlayerAction::Backlog, true);
  AppIdle(state());  // the row decides for itself what an effect means to its step
  EXPECT_EQ(Log(), (std::vector<std::string>{"idle"}));
}

TEST_F(ScreensTest, OverlaysStackByRankAndTakeInputBeforeTheMode) {
  RegisterNotingMode();
  state().GameMode = kModeMap;
  // Registered bottom first; the stack orders them by rank.
  AddOverlay(screens(), {.Name = "low",
                         .Rank = kRankSaveScreen + 5,
                         .IsOpen = [](const GameState& s) { return (s.Vars.Values[0] & 1) != 0; },
                         .HoldsIdle = [](const GameState&) { return true; },
                         .Press = [](GameState&, MouseButton, int, int) { Note("low press"); },
                         .Wheel = [](GameState&, int) { Note("low wheel"); }});
  AddOverlay(screens(), {.Name = "high",
                         .Rank = kRankDialog - 5,
                         .IsOpen = [](const GameState& s) { return (s.Vars.Values[0] & 2) != 0; },
                         .Press = [](GameState&, MouseButton, int, int) { Note("high press"); }});
  ASSERT_EQ(screens().Overlays.front().Name, "high");
  ASSERT_EQ(screens().Overlays.back().Name, "low");

  state().Vars.Values[0] = 3;  // both open
  EXPECT_EQ(TopOverlay(state())->Name, "high");
  Press(1, 1);                 // the top one takes it
  FormMouseWheel(state(), 1);  // the top one has no wheel handler: it passes to the next
  PBMouseMove(state(), 1, 1);  // neither takes moves: the mode gets them
  AppIdle(state());            // held by the lower one
  state().Vars.Values[0] = 0;  // both closed
  Press(1, 1);
  AppIdle(state());
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"high press", "low wheel", "move 1,1", "press", "idle"}));
}

TEST_F(ScreensTest, APopupTakesPressesThroughAnEffectAndOthersDoNot) {
  RegisterNotingMode();
  state().GameMode = kModeMap;
  AddOverlay(screens(), {.Name = "popup",
                         .Rank = kRankMenu,
                         .IsOpen = [](const GameState& s) { return s.Vars.Values[0] == 1; },
                         .Popup = true,
                         .Press = [](GameState&, MouseButton, int, int) { Note("popup"); }});
  AddOverlay(screens(), {.Name = "layer",
                         .Rank = kRankBacklog,
                         .IsOpen = [](const GameState& s) { return s.Vars.Values[0] == 2; },
                         .Press = [](GameState&, MouseButton, int, int) { Note("layer"); }});
  state().EffectBusy = true;
  state().Vars.Values[0] = 1;
  Press(1, 1);
  state().Vars.Values[0] = 2;
  Press(1, 1);
  state().EffectBusy = false;
  Press(1, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"popup", "layer"}));
}

TEST_F(ScreensTest, KeyActionsReachTheFirstOverlayThatTakesThemThenTheMode) {
  RegisterNotingMode();
  state().GameMode = kModeMap;
  AddOverlay(screens(),
             {.Name = "modal",
              .Rank = kRankPrompt,
              .IsOpen = [](const GameState& s) { return s.Vars.Values[0] == 1; },
              .Press = [](GameState&, MouseButton b, int,
                          int) { Note(b == MouseButton::Left ? "modal left" : "modal right"); },
              .Action = TakeKeys});
  state().Vars.Values[0] = 1;
  PerformAction(state(), PlayerAction::Backlog, true);     // taken: nothing happens
  PerformAction(state(), PlayerAction::KeyConfirm, true);  // left: a click at the pointer
  PerformAction(state(), PlayerAction::KeyCancel, true);   // right
  state().Vars.Values[0] = 0;
  PerformAction(state(), PlayerAction::Backlog, true);
  // The click comes back through the press (the modal layer's) and the release (which it lets
  // through).
  EXPECT_EQ(Log(), (std::vector<std::string>{"modal left", "release", "modal right", "release",
                                             "action"}));
}

TEST_F(ScreensTest, TheStorysOwnLayersAreRegisteredInTheGamesOrder) {
  std::vector<std::string_view> names;
  for (const OverlayRow& row : screens().Overlays) names.push_back(row.Name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"menu", "prompt", "backlog", "save screen"}));
  EXPECT_EQ(screens().Modes[kModeScript].Name, "script");
  EXPECT_EQ(screens().Modes[kModeWindowHidden].Name, "window hidden");
}

CommandResult NotedCommand(GameState&, std::string_view argument) {
  Note("mapsel [" + std::string(argument) + "]");
  return CommandResult::EndStep;
}

TEST_F(ScreensTest, AScreensCommandReachesTheHandlerItRegistered) {
  CompiledScript compiled = CompileScriptSource("*mapsel\n!V000=5\n*mapsel\n!V001=7\n");
  ASSERT_TRUE(compiled.ok());
  InstallScript(state(), "test", compiled.bytes, kLoadMain);
  state().Script.ScriptRunning = true;
  ExecutorStep(state());  // not registered: reported, and the step ends as the screen would
  EXPECT_TRUE(Log().empty());
  RegisterCommand(state().Tables.Commands, "mapsel", NotedCommand);
  ExecutorStep(state());
  EXPECT_EQ(state().Vars.Values[0], 5);
  EXPECT_EQ(Log(), (std::vector<std::string>{"mapsel []"}));
  EXPECT_EQ(state().Vars.Values[1], 0);  // the handler ended the step
  EXPECT_DEATH(RegisterCommand(state().Tables.Commands, "no such", NotedCommand), "");
}

TEST_F(ScreensTest, ScreenOverlaysDrawOverEveryNewScreenInRegistrationOrder) {
  AddScreenOverlay(state().Tables.ScreenOverlays, {.Name = "first", .Draw = [](GameState& s) {
                                                     Note("first");
                                                     s.Layers.ScreenSurface.Fill(0x0000FF);
                                                   }});
  AddScreenOverlay(
      state().Tables.ScreenOverlays,
      {.Name = "second",
       .Draw = [](GameState&) { Note("second"); },
       .BackgroundShown = [](GameState&, std::string_view n) { Note("shown " + std::string(n)); }});
  state().Layers.ComposeSurface.Resize(kScreenWidth, kScreenHeight);
  RefreshScreen(state());
  ShowPicture(state(), {"ABG01"});  // named (and noted) before it fails to load: no new screen
  ShowPicture(state(), {"S000"});
  EXPECT_EQ(Log(), (std::vector<std::string>{"first", "second", "shown ABG01", "first", "second"}));
  EXPECT_EQ(state().Layers.ScreenSurface.At(5, 5)[2], 0xFF);
}

}  // namespace
}  // namespace hotaru
