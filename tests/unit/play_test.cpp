// The player's input over a game state on the headless platform: skip and auto, the buttons of
// the message window, the backlog viewer, the yes/no prompt, the tool bar and the choices.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "graphics/kernels.h"
#include "platform/headless/headless_platform.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "script/expression.h"
#include "script/script_compiler.h"
#include "script/script_memory.h"
#include "shell/game_state.h"
#include "shell/main_loop.h"
#include "support/test_support.h"
#include "system/input.h"
#include "system/prompt.h"
#include "system/toolbar.h"
#include "text/backlog.h"
#include "text/choices.h"
#include "text/message_window.h"
#include "tools/dev_trace.h"

namespace hotaru {
namespace {

// Hands the platform's events to the input handling, as the game object does.
class InputForwarder : public EventHandler {
 public:
  // Holds a reference only, so the GameState must outlive this handler, as the fixture's member
  // order ensures.
  explicit InputForwarder(GameState& state) : state_(state) {}
  void OnInput(const InputEvent& event) override { HandleInput(state_, event); }
  void OnTimer() override {}
  void OnPaint() override {}
  void OnCloseRequest() override {}

 private:
  GameState& state_;
};

// Runs one GameState against a headless platform, with a temporary save directory and a trace file
// in it. Input is fed straight to HandleInput, while events the platform posts come back through
// InputForwarder.
class PlayTest : public ::testing::Test {
 protected:
  // The platform is registered globally first, so code reached from state changes can find it.
  PlayTest() {
    SetPlatform(&platform);
    platform.SetEventHandler(&forwarder);
    state->Services.Trace = &trace;
    state->SaveDir = dir.path().string();
    // Remembered auto speed 5; the first Control press in
    // AutoSpeedSetOnTheIndicatorThenRestartsAtThree takes this value.
    state->Vars.S(AutoLevelMemory) = 5;
    state->Text.WindowVisible = true;
  }
  // The global pointer is cleared before the members are destroyed, so nothing can reach the dead
  // platform.
  ~PlayTest() override { SetPlatform(nullptr); }

  // Installs a script as the running one and puts ScriptPos after the line `after`.
  void Script(const std::string& source, const std::string& after = {}) {
    CompiledScript compiled = CompileScriptSource(source);
    ASSERT_TRUE(compiled.ok());
    // Replaces whatever script was running; ScriptPos stays where InstallScript leaves it unless
    // `after` is given.
    InstallScript(*state, "test", compiled.bytes, kLoadMain);
    if (!after.empty()) state->Script.ScriptPos = PosAfter(after);
  }
  // The position after the first line equal to text (Shift-JIS).
  int32_t PosAfter(const std::string& utf8Line) {
    // Compiling the single line gives its bytes as they sit in the script buffer, including the
    // terminating NUL.
    const Bytes line = CompileScriptSource(utf8Line).bytes;  // with its NUL
    const auto& buf = state->Script.ScriptBuffer;
    // Only line starts (offset 0 or just after a NUL) are tried, so the text cannot match in the
    // middle of a longer line. The returned position is just past the line's NUL.
    for (int32_t p = 0; p + int32_t(line.size()) <= state->Script.ScriptLength; ++p)
      if ((p == 0 || buf[size_t(p - 1)] == 0) &&
          std::memcmp(buf.data() + p, line.data(), line.size()) == 0)
        return p + int32_t(line.size());
    // A missing line fails the test but returns 0, so the caller keeps running.
    ADD_FAILURE() << "no line " << utf8Line;
    return 0;
  }
  // Pictures in mg_gra.mbl and scripts (definition lists) in mg_data.mbl.
  void Archives(const std::vector<std::pair<std::string, Bitmap>>& pictures,
                const std::vector<std::pair<std::string, std::string>>& scripts = {}) {
    // Pictures are encoded with default options, with neither optional stage set.
    std::vector<ArchiveSourceEntry> gra, data;
    for (const auto& [name, b] : pictures) gra.push_back({name, EncodePicture(b, {})});
    for (const auto& [name, source] : scripts)
      data.push_back({name, CompileScriptSource(source).bytes});
    auto write = [&](const std::vector<ArchiveSourceEntry>& entries, const std::string& file,
                     Archive which, ArchiveLayout layout) {
      // An archive with no entries is not written, and its index in state->Archives is left as it
      // was.
      if (entries.empty()) return;
      const BuiltArchive built = BuildArchive(entries, layout);
      ASSERT_TRUE(built.ok()) << built.error;
      test::WriteBytes(dir / file, built.bytes);
      // The second argument marks the script layout for mg_data.mbl.
      state->Archives[which] = ReadArchiveIndex(dir / file, layout == ArchiveLayout::Script);
    };
    write(gra, "mg_gra.mbl", Archive::Gra, ArchiveLayout::General);
    write(data, "mg_data.mbl", Archive::Data, ArchiveLayout::Script);
  }
  std::string TraceText() { return test::ReadFile(dir / "trace.jsonl"); }

  void Move(int x, int y) { HandleInput(*state, Event(InputEvent::Type::MouseMove, x, y)); }
  // A left or right click: a move to the spot first, so hover state is current, then down and up
  // at the same spot.
  void Click(int x, int y, MouseButton b = MouseButton::Left) {
    Move(x, y);
    InputEvent e = Event(InputEvent::Type::MouseDown, x, y);
    e.button = b;
    HandleInput(*state, e);
    e.type = InputEvent::Type::MouseUp;
    HandleInput(*state, e);
  }
  void Key(hotaru::Key key, bool down) {
    InputEvent e = Event(down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, 0, 0);
    e.key = key;
    HandleInput(*state, e);
  }
  void Press(hotaru::Key key) {
    Key(key, true);
    Key(key, false);
  }
  static InputEvent Event(InputEvent::Type type, int x, int y) {
    InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    return e;
  }
  // Button centres on the game surface.
  static constexpr int kSkip[2] = {756, 486}, kAuto[2] = {697, 486}, kHide[2] = {787, 598};
  static constexpr int kSave[2] = {707, 514}, kLoad[2] = {707, 538}, kBacklog[2] = {644, 486};
  // A click on a button once the debounce of the last click has run out.
  void ClickButton(const int* at) {
    // A pick sets ClickDebounce to 10, and clicks made while it is non-zero are ignored (see
    // AClickWithinTenFramesOfTheLastDoesNotPick), so it is cleared here to make every button click
    // count.
    state->ClickDebounce = 0;
    Click(at[0], at[1]);
  }

  // Complete backlog lines "line N".
  void FillBacklog(int count) {
    auto& t = state->Text;
    for (int i = 0; i < count; ++i) {
      const std::string text = "line " + std::to_string(i);
      // Each line sits at a fixed stride of kBacklogLineSize and is copied with its NUL. count
      // must fit in the buffer; 200 lines are used below.
      std::memcpy(t.Backlog.data() + size_t(i) * kBacklogLineSize, text.c_str(), text.size() + 1);
    }
    t.BacklogCount = count;
    // The write position ends just past the last line, as if the lines had been logged one by one.
    t.BacklogWritePos = count * kBacklogLineSize;
  }

  // Declared first so the directory exists before the trace file is opened in it, and outlives
  // everything that writes there.
  test::TempDir dir;
  DevTrace trace{dir / "trace.jsonl"};
  HeadlessPlatform platform;
  std::unique_ptr<GameState> state = std::make_unique<GameState>();
  // Must follow state: members are built in declaration order, and the forwarder binds *state.
  InputForwarder forwarder{*state};
};

// --- Skip and auto -----------------------------------------------------------------------------

TEST_F(PlayTest, ShiftWithSkipModeTwoSkipsInStateOneAndTheButtonInStateThree) {
  // Skip mode 2 splits the skip states: Shift held gives state 1 only while held, and the skip
  // button gives state 3, which stays until the next click.
  state->Settings.SkipMode = 2;
  Key(Key::Shift, true);
  EXPECT_EQ(state->SkipState, 1);
  EXPECT_EQ(state->ButtonStates[0], kButtonLit);
  Key(Key::Shift, false);
  EXPECT_EQ(state->SkipState, 0);
  EXPECT_EQ(state->ButtonStates[0], kButtonNormal);

  // ButtonStates[0] follows the skip state: lit while skipping, normal otherwise.
  ClickButton(kSkip);
  EXPECT_EQ(state->SkipState, 3);
  EXPECT_EQ(state->ButtonStates[0], kButtonLit);
  // Any click while skipping ends it.
  Click(300, 300);
  EXPECT_EQ(state->SkipState, 0);
  EXPECT_EQ(state->ButtonStates[0], kButtonNormal);
}

TEST_F(PlayTest, AutoSpeedSetOnTheIndicatorThenRestartsAtThree) {
  Press(Key::Control);
  EXPECT_EQ(state->AutoLevel, 5);  // the memory starts at 5
  EXPECT_EQ(state->Vars.S(AutoLevelValue), 5);
  // Clicks on the speed indicator at y 440, 10 pixels apart from x 715, give levels 7 to 10, and
  // each one is written back to the remembered level.
  for (auto [x, level] : {std::pair{715, 7}, {725, 8}, {735, 9}, {745, 10}}) {
    Click(x, 440);
    EXPECT_EQ(state->AutoLevel, level) << x;
    EXPECT_EQ(state->Vars.S(AutoLevelMemory), level);
  }
  // Turning auto off keeps the memory at 10; the button then starts at 3 and does not take the
  // remembered level.
  Press(Key::Control);
  EXPECT_EQ(state->AutoLevel, 0);
  EXPECT_EQ(state->Vars.S(AutoLevelMemory), 10);
  ClickButton(kAuto);
  EXPECT_EQ(state->AutoLevel, 3);
  // A click elsewhere ends auto mode.
  Click(300, 300);
  EXPECT_EQ(state->AutoLevel, 0);
}

TEST_F(PlayTest, StopBeforeChoicesFollowsBreakonSelect) {
  // ScriptPos sits just after the *select line, where OfferChoice expects the choice block.
  Script("*select\n{a\n}\n", "*select");
  state->SkipState = 1;
  state->AutoLevel = 4;
  // With BreakonSelect 0, skip and auto keep running into the choice; with 1, both stop.
  state->Settings.BreakonSelect = 0;
  OfferChoice(*state);
  EXPECT_EQ(state->SkipState, 1);
  EXPECT_EQ(state->AutoLevel, 4);
  // The first offer left a choice interaction open and moved the script position, so both are
  // reset before offering again.
  state->InteractionKind = 0;
  state->Settings.BreakonSelect = 1;
  state->Script.ScriptPos = PosAfter("*select");
  OfferChoice(*state);
  EXPECT_EQ(state->SkipState, 0);
  EXPECT_EQ(state->AutoLevel, 0);
}

TEST_F(PlayTest, UnreadTextEndsTheFastSkipAndBuildsTheRecordedPictures) {
  // Seen is on and skip is in state 3, the button-started fast skip.
  state->Settings.Seen = 1;
  state->Settings.SkipMode = 2;
  ClickButton(kSkip);
  ASSERT_EQ(state->SkipState, 3);
  state->Layers.CurrentBgName = "Sggg";  // recorded, not loaded: white
  // The background is black beforehand, so the 255 afterwards shows that MarkRead built the
  // recorded background when it stopped the skip.
  ASSERT_EQ(state->Layers.BgSurface.At(10, 10)[0], 0);
  // Marking unread text as read ends the fast skip and lets the skip button go back to normal.
  MarkRead(*state, 12);
  EXPECT_EQ(state->SkipState, 0);
  EXPECT_EQ(state->ButtonStates[0], kButtonNormal);
  EXPECT_EQ(state->Layers.BgSurface.At(10, 10)[0], 255);
  EXPECT_EQ(state->Layers.ScreenSurface.At(10, 10)[0], 255);
}

// --- Buttons -----------------------------------------------------------------------------------

TEST_F(PlayTest, QuickSaveNeverLightsWithSaveEnableOneButQuickLoadDoes) {
  // SaveEnable 1 blocks quick save: the button neither hovers (HoveredButton stays 0) nor lights.
  // Quick load still hovers and, when clicked, asks first.
  state->Vars.S(SaveEnable) = 1;
  Move(kSave[0], kSave[1]);
  EXPECT_EQ(state->HoveredButton, 0);
  EXPECT_EQ(state->ButtonStates[3], kButtonNormal);
  ClickButton(kSave);
  EXPECT_EQ(state->ButtonStates[3], kButtonNormal);
  Move(kLoad[0], kLoad[1]);
  EXPECT_EQ(state->HoveredButton, kButtonQuickLoad);
  EXPECT_EQ(state->ButtonStates[4], kButtonHover);
  ClickButton(kLoad);
  EXPECT_EQ(state->PromptKind, kPromptQuickLoad);
  // No quick-save trace line may appear.
  EXPECT_EQ(TraceText().find("quick save"), std::string::npos);
}

// SaveEnable is left at its default here, so quick save works: the button is lit between down and
// up, and the save lands in slot 21 under SaveDir.
TEST_F(PlayTest, QuickSaveLightsWhilePressedAndSaves) {
  Move(kSave[0], kSave[1]);
  // Down and up are sent by hand to read the lit state between them, which Click cannot do.
  InputEvent e = Event(InputEvent::Type::MouseDown, kSave[0], kSave[1]);
  HandleInput(*state, e);
  EXPECT_EQ(state->ButtonStates[3], kButtonLit);
  e.type = InputEvent::Type::MouseUp;
  HandleInput(*state, e);
  EXPECT_EQ(state->ButtonStates[3], kButtonNormal);
  EXPECT_NE(TraceText().find("\"action\":\"quicksave\",\"slot\":21"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir / "save/save21.dat"));
}

TEST_F(PlayTest, DuringAChoiceSkipAutoQuickSaveAndBacklogActOthersDoNot) {
  // While the window list of choices is up, hide and quick load are ignored. Skip and auto act as
  // toggles: skip goes to state 1, and auto starts at the remembered 5.
  Script("*select\n{a\n}\n", "*select");
  OfferChoice(*state);
  ASSERT_EQ(state->InteractionKind, kInteractionWindowList);
  ClickButton(kHide);
  EXPECT_EQ(state->GameMode, kModeScript);
  ClickButton(kLoad);
  EXPECT_EQ(state->PromptKind, 0);
  ClickButton(kSkip);
  EXPECT_EQ(state->SkipState, 1);
  ClickButton(kSkip);
  EXPECT_EQ(state->SkipState, 0);
  ClickButton(kAuto);
  EXPECT_EQ(state->AutoLevel, 5);
  ClickButton(kAuto);
  EXPECT_EQ(state->AutoLevel, 0);
  ClickButton(kSave);
  EXPECT_NE(TraceText().find("\"action\":\"quicksave\""), std::string::npos);
  // The backlog opens over the choice without closing it.
  ClickButton(kBacklog);
  EXPECT_TRUE(state->Text.BacklogOpen);
  EXPECT_EQ(state->InteractionKind, kInteractionWindowList);
}

// Space and a right click toggle the hidden-window mode, any left click brings the window back,
// and F2 does not hide it.
TEST_F(PlayTest, SpaceAndRightClickHideTheWindowAndAnyClickBringsItBack) {
  Press(Key::Space);
  EXPECT_EQ(state->GameMode, kModeWindowHidden);
  Press(Key::Space);
  EXPECT_EQ(state->GameMode, kModeScript);
  Click(300, 300, MouseButton::Right);
  EXPECT_EQ(state->GameMode, kModeWindowHidden);
  Click(300, 300);
  EXPECT_EQ(state->GameMode, kModeScript);
  Press(Key::F2);
  EXPECT_EQ(state->GameMode, kModeScript);
}

TEST_F(PlayTest, ClicksDuringATransitionOnlyAskItToFinish) {
  // While a transition runs, clicks and Return only set SkipRequest. ClickWait stays 1, and Space
  // and Backspace neither hide the window nor open the backlog.
  state->TransitionRunning = true;
  state->EffectBusy = true;
  state->ClickWait = 1;
  Click(300, 300);
  Press(Key::Return);
  EXPECT_EQ(state->SkipRequest, 1);
  EXPECT_EQ(state->ClickWait, 1);
  Press(Key::Space);
  Press(Key::BackSpace);
  EXPECT_EQ(state->GameMode, kModeScript);
  EXPECT_FALSE(state->Text.BacklogOpen);
}

// --- Backlog -----------------------------------------------------------------------------------

TEST_F(PlayTest, BacklogClosesOnRightClickAndBackspaceNotOnEnterEscOrSpace) {
  // Backspace both opens and closes the backlog. Return, Escape and Space leave it open and do not
  // hide the window.
  FillBacklog(10);
  Press(Key::BackSpace);
  ASSERT_TRUE(state->Text.BacklogOpen);
  EXPECT_EQ(state->ButtonStates[kButtonBacklog - 1], kButtonLit);
  for (hotaru::Key k : {Key::Return, Key::Escape, Key::Space}) {
    Press(k);
    EXPECT_TRUE(state->Text.BacklogOpen) << int(k);
    EXPECT_EQ(state->GameMode, kModeScript);
  }
  Press(Key::BackSpace);
  EXPECT_FALSE(state->Text.BacklogOpen);
  EXPECT_EQ(state->ButtonStates[kButtonBacklog - 1], kButtonNormal);

  // Wheel up (+1) with the backlog closed opens it.
  HandleInput(*state, [] {
    InputEvent e;
    e.type = InputEvent::Type::Wheel;
    e.wheel = 1;
    return e;
  }());
  ASSERT_TRUE(state->Text.BacklogOpen);
  Click(300, 300, MouseButton::Right);
  EXPECT_FALSE(state->Text.BacklogOpen);
}

TEST_F(PlayTest, BacklogOpensWhateverTheDayIndicatorPositionButNotOnTheMap) {
  FillBacklog(3);
  // The day indicator's position does not block the backlog; map mode does.
  state->Vars.S(IndicatorX) = 538;  // set at start-up
  Press(Key::BackSpace);
  EXPECT_TRUE(state->Text.BacklogOpen);
  Press(Key::BackSpace);
  state->GameMode = kModeMap;
  Press(Key::BackSpace);
  EXPECT_FALSE(state->Text.BacklogOpen);
}

// 200 lines: each up step scrolls by 4 and stops at 176, after 44 steps; the next step is refused.
TEST_F(PlayTest, BacklogScrollsByFourAndRefusesTheFortyFifthStep) {
  FillBacklog(200);
  OpenBacklog(*state);
  // (464, 36) is the up arrow on the backlog panel.
  for (int i = 0; i < 44; ++i) Click(464, 36);
  EXPECT_EQ(state->Text.BacklogScroll, 176);
  Click(464, 36);
  EXPECT_EQ(state->Text.BacklogScroll, 176);
  Click(464, 400);  // the down arrow
  EXPECT_EQ(state->Text.BacklogScroll, 172);
  InputEvent wheel;
  wheel.type = InputEvent::Type::Wheel;
  wheel.wheel = -1;
  HandleInput(*state, wheel);
  EXPECT_EQ(state->Text.BacklogScroll, 168);
  // Wheel +2 moves only one step of 4, from 168 to 172.
  wheel.wheel = 2;
  HandleInput(*state, wheel);
  EXPECT_EQ(state->Text.BacklogScroll, 172);
  Click(300, 300);  // elsewhere: only redraws
  EXPECT_EQ(state->Text.BacklogScroll, 172);
}

// With ten lines there is nothing to scroll. While the backlog is open only the second tool bar
// button stays enabled, and closing it enables all four again.
TEST_F(PlayTest, BacklogWithTenLinesDoesNotScrollAndDisablesTheToolbar) {
  FillBacklog(10);
  OpenBacklog(*state);
  Click(464, 36);
  EXPECT_EQ(state->Text.BacklogScroll, 0);
  EXPECT_EQ(state->Input.ToolbarEnabled, (std::array<bool, 4>{false, true, false, false}));
  CloseBacklog(*state);
  EXPECT_EQ(state->Input.ToolbarEnabled, (std::array<bool, 4>{true, true, true, true}));
}

TEST_F(PlayTest, BacklogPanelPixelsFollowTheGlassShadowAndArrowBlend) {
  // The screen: a colour that changes with x and y; the arrows: image of one colour, a mask
  // ramp.
  Bitmap& screen = state->Layers.ScreenSurface;
  // Each screen pixel encodes its own x and y, so a wrong offset in the panel blend gives a
  // different value.
  for (int y = 0; y < screen.Height; ++y)
    for (int x = 0; x < screen.Width; ++x) {
      uint8_t* p = screen.At(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x + y);
    }
  Bitmap arrows(64, 96);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = arrows.At(x, y);
      // The sheet's left half (x < 32) is the flat image 0xF0; the right half is a mask ramp of
      // x*4 + y. Up arrow pixel (5, 7) thus has mask 37*4 + 7 = 155.
      const uint8_t v = x < 32 ? 0xF0 : uint8_t(x * 4 + y);
      p[0] = p[1] = p[2] = v;
    }
  // The panel is drawn at screen offset (40, 20): panel (10, 10) is screen (50, 30).
  state->Text.BacklogSheet = arrows;  // "BACKLOG", loaded at start-up
  state->Text.WindowVisible = false;  // no buttons drawn over the screen
  const Bitmap before = screen;
  OpenBacklog(*state);
  auto at = [&](int x, int y) { return screen.At(x, y); };
  // Glass at panel (10, 10): screen (50, 30).
  {
    const uint8_t* s = before.At(50, 30);
    // Glass quarters each channel and sets the top bit of the first: a source of 50 gives 12 |
    // 0x80 = 140.
    EXPECT_EQ(at(50, 30)[0], (s[0] / 4) | 0x80);
    EXPECT_EQ(at(50, 30)[1], s[1] / 4);
    EXPECT_EQ(at(50, 30)[2], s[2] / 4);
  }
  // Shadow at panel (450, 300) and (100, 410).
  for (auto [x, y] : {std::pair{490, 320}, {140, 430}}) {
    const uint8_t* s = before.At(x, y);
    // The shadow halves each channel.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(at(x, y)[c], s[c] / 2) << x << "," << y;
  }
  // Up arrow pixel (5, 7) at panel (413, 7); down arrow pixel (9, 3) at panel (417, 371).
  struct ArrowPixel {
    int ax, ay, sheetRow, px, py;
  } arrowsAt[] = {{5, 7, 0, 413, 7}, {9, 3, 64, 417, 371}};
  for (const auto& a : arrowsAt) {
    const int sx = 40 + a.px, sy = 20 + a.py;
    const uint8_t* s = before.At(sx, sy);
    const int glass[3] = {(s[0] / 4) | 0x80, s[1] / 4, s[2] / 4};
    const int m = arrows.At(32 + a.ax, a.sheetRow + a.ay)[0];
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(at(sx, sy)[c], (glass[c] * (255 - m) + 0xF0 * m) >> 8) << a.px << "," << c;
  }
  // The window shows the same; closing puts the screen back.
  EXPECT_EQ(std::memcmp(platform.WindowSurface().At(50, 30), at(50, 30), 3), 0);
  // Closing restores every screen pixel from before the panel was drawn.
  CloseBacklog(*state);
  EXPECT_EQ(screen, before);
}

// --- Prompt and tool bar -----------------------------------------------------------------------

TEST_F(PlayTest, PromptBandDarkensAndOnlyYesActs) {
  // A flat screen of 0xC8 makes each band row's multiplier readable straight from the first
  // channel.
  Bitmap& screen = state->Layers.ScreenSurface;
  screen.Fill(0xC8C8C8);
  const Bitmap before = screen;
  ShowPrompt(*state, kPromptTextQuickLoad, kPromptQuickLoad);
  EXPECT_EQ(state->PromptKind, kPromptQuickLoad);
  EXPECT_EQ(screen.At(5, 149)[0], 0xC8);             // above the band
  // The band covers rows 150 to 237, 88 rows. Its multiplier is 255 at both ends and falls by 12 a
  // row (195 at row 5) to 63 in the middle: 0xC8 * 195 >> 8 = 152.
  EXPECT_EQ(screen.At(5, 150)[0], 0xC8 * 255 >> 8);  // band row 0
  EXPECT_EQ(screen.At(5, 155)[0], 0xC8 * 195 >> 8);  // row 5: 255 - 60
  EXPECT_EQ(screen.At(5, 200)[0], 0xC8 * 63 >> 8);   // the middle
  EXPECT_EQ(screen.At(5, 237)[0], 0xC8 * 255 >> 8);  // row 87
  // Right click: closes without acting.
  Click(320, 200, MouseButton::Right);
  EXPECT_EQ(state->PromptKind, 0);
  EXPECT_EQ(screen, before);
  // "いいえ" highlighted: closes.
  ShowPrompt(*state, kPromptTextQuickLoad, kPromptQuickLoad);
  // x 500 is on "No", which closes without loading or saving.
  Click(500, 200);
  EXPECT_EQ(state->PromptKind, 0);
  EXPECT_EQ(TraceText().find("\"save\""), std::string::npos);
  ShowPrompt(*state, kPromptTextQuickLoad, kPromptQuickLoad);
  // Hovering at x 320 selects "Yes" (PromptYes) before the click acts.
  Move(320, 200);
  EXPECT_TRUE(state->Input.PromptYes);
  Click(320, 200);
  EXPECT_EQ(state->PromptKind, 0);
  // "はい" loads the quick-save slot (there is none here: the load is refused).
  EXPECT_NE(TraceText().find("\"action\":\"refused\",\"slot\":21"), std::string::npos);
}

TEST_F(PlayTest, BackToTheTitleRunsMainTwo) {
  // main2 is put into the data archive so the Yes answer has a script to load.
  Archives({}, {{"main2", "title screen\n\\\n"}});
  Script("*select\n{a\n}\n", "*select");
  OfferChoice(*state);
  state->AutoLevel = 3;
  state->Script.CallDepth = 2;
  InputEvent e;
  e.type = InputEvent::Type::Toolbar;
  e.toolbar = ToolbarButton::Quit;
  // The Quit tool bar button opens the menu and ends auto mode at once.
  HandleInput(*state, e);
  EXPECT_EQ(state->AutoLevel, 0);
  EXPECT_TRUE(state->Input.MenuOpen);
  e.type = InputEvent::Type::Menu;
  e.menu = MenuItem::Title;
  HandleInput(*state, e);
  EXPECT_FALSE(state->Input.MenuOpen);
  ASSERT_EQ(state->PromptKind, kPromptTitle);
  // Yes returns to the title: main2 becomes the running script, the call depth and the open choice
  // are dropped, and the message window is hidden.
  Click(320, 200);
  EXPECT_EQ(state->PromptKind, 0);
  EXPECT_EQ(state->Script.CurrentScriptName, "main2");
  EXPECT_EQ(state->Script.CallDepth, 0);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_FALSE(state->Text.WindowVisible);
}

TEST_F(PlayTest, ToolbarFollowsSaveEnable) {
  Script("!S000=1\n");
  state->Vars.S(SaveEnable) = 0;
  UpdateToolbar(*state);
  EXPECT_TRUE(state->Input.ToolbarEnabled[kToolSave]);
  // An assignment evaluated through Assign updates the tool bar's save button without another
  // UpdateToolbar call. The load button is not affected.
  Assign(*state, "S000=1");
  EXPECT_FALSE(state->Input.ToolbarEnabled[kToolSave]);
  EXPECT_TRUE(state->Input.ToolbarEnabled[kToolLoad]);
  InputEvent e;
  e.type = InputEvent::Type::Toolbar;
  e.toolbar = ToolbarButton::Save;
  HandleInput(*state, e);
  EXPECT_EQ(state->SaveLoadScreen, 0);  // saving is refused
  e.toolbar = ToolbarButton::Load;
  HandleInput(*state, e);
  // Screen 2 is the load screen; while it is open the load button is disabled.
  EXPECT_EQ(state->SaveLoadScreen, 2);  // the load screen opened
  EXPECT_FALSE(state->SaveScreen.SaveMode);
  EXPECT_FALSE(state->Input.ToolbarEnabled[kToolLoad]);
  e.toolbar = ToolbarButton::Settings;
  HandleInput(*state, e);
  // The settings button only records a trace line.
  EXPECT_NE(TraceText().find("not yet: settings dialog"), std::string::npos);
}

TEST_F(PlayTest, ToolbarFollowsEffectsAndAutoModeWithoutBeingAsked) {
  UpdateToolbar(*state);
  // AppIdle redraws the tool bar only when its state changed; PresentCount is the platform's count
  // of frames shown.
  const int before = platform.PresentCount();
  AppIdle(*state);  // nothing changed: nothing redrawn
  EXPECT_EQ(platform.PresentCount(), before);
  state->EffectBusy = true;
  // Any input while an effect runs disables all four buttons, and the next AppIdle after the
  // effect enables them again.
  Move(300, 300);  // an event from inside the effect's loop
  EXPECT_EQ(state->Input.ToolbarEnabled, (std::array<bool, 4>{false, false, false, false}));
  state->EffectBusy = false;
  AppIdle(*state);
  EXPECT_EQ(state->Input.ToolbarEnabled, (std::array<bool, 4>{true, true, true, true}));
  // The caption colour is passed to the tool bar on the next AppIdle.
  state->SaveCaptionBlue = true;
  AppIdle(*state);
  EXPECT_TRUE(state->Input.ToolbarCaptionBlue);
}

TEST_F(PlayTest, TheQuitMenuOpensOnTheStripAndClosesOnTheNextClick) {
  // A mouse-down on the tool bar strip opens the quit menu, a second one on the same button closes
  // it, and a third opens it again.
  InputEvent e = Event(InputEvent::Type::MouseDown, kToolButtonX + 10, 10);
  e.inToolbar = true;
  HandleInput(*state, e);
  EXPECT_TRUE(state->Input.MenuOpen);
  HandleInput(*state, e);  // the same button again: closed, not opened anew
  EXPECT_FALSE(state->Input.MenuOpen);
  HandleInput(*state, e);
  ASSERT_TRUE(state->Input.MenuOpen);
  // The first menu item sits half an item below the menu's top padding.
  Click(kMenuX + 20, kMenuY + 2 + kMenuItemHeight / 2);  // "タイトルへ戻る"
  EXPECT_FALSE(state->Input.MenuOpen);
  EXPECT_EQ(state->PromptKind, kPromptTitle);
}

TEST_F(PlayTest, FullScreenShowsTheToolbarOnlyNearTheTopLeft) {
  // In full-screen mode (SMode 1) the tool bar shows only while the pointer is near the top-left:
  // (100, 10) shows it, (100, 300) and (500, 10) hide it.
  state->Settings.SMode = 1;
  Move(100, 10);
  EXPECT_TRUE(platform.ToolbarShown());
  Move(100, 300);
  EXPECT_FALSE(platform.ToolbarShown());
  Move(500, 10);
  EXPECT_FALSE(platform.ToolbarShown());
}

// --- Choices -----------------------------------------------------------------------------------

TEST_F(PlayTest, BlockParserConditionsNamesAndTheThirtyThirdLine) {
  std::string source = "*select\n{first\n1\n{(V001=1)hidden\n2\n{(V002=0)shown\n3\n{$3\n4\n";
  for (int i = 5; i <= 33; ++i) source += "{c" + std::to_string(i) + "\n";
  source += "}\nafter\n";
  Script(source, "*select");
  std::memcpy(state->NameSlots[3].data(), "Taro", 5);
  OfferChoice(*state);
  const ChoiceState& c = state->Choice;
  // With one line hidden, 32 lines count and c33 is still offered. ChoiceBlockEnd is just past the
  // last offered line, not the closing brace.
  EXPECT_EQ(c.ChoiceCount, 32);
  EXPECT_STREQ(c.ChoiceText[0].data(), "first");
  EXPECT_STREQ(c.ChoiceText[1].data(), "shown");
  EXPECT_STREQ(c.ChoiceText[2].data(), "Taro");
  EXPECT_STREQ(c.ChoiceText[3].data(), "c5");
  EXPECT_STREQ(c.ChoiceText[31].data(), "c33");  // the 33rd line, with one hidden: offered
  EXPECT_EQ(c.ChoiceTarget[0], PosAfter("{first"));
  EXPECT_EQ(c.ChoiceTarget[2], PosAfter("{$3"));
  EXPECT_EQ(c.ChoiceBlockEnd, PosAfter("{c33"));

  // Once V001 is 1 the hidden line counts too, so only 32 of the 33 lines fit and c33 is dropped.
  state->Vars.Values[1] = 1;  // now every line counts: the 33rd is left out
  state->InteractionKind = 0;
  state->Script.ScriptPos = PosAfter("*select");
  ParseChoiceBlock(*state, false);
  EXPECT_EQ(c.ChoiceCount, 32);
  EXPECT_STREQ(c.ChoiceText[31].data(), "c32");
}

TEST_F(PlayTest, ChoiceTextsKeepSixtyFourBytesWithoutSplittingACharacter) {
  // "x" then 40 full-width characters: 81 bytes; 63 fit whole (x and 31 characters).
  std::string line = "{x";
  // Each full-width character is 2 bytes in Shift-JIS, so the line is 1 + 80 = 81 bytes. A 64-byte
  // cut would split the 32nd character, so the text stops at 63.
  for (int i = 0; i < 40; ++i) line += "あ";
  Script("*select\n" + line + "\n{" + std::string(70, 'b') + "\n}\n", "*select");
  OfferChoice(*state);
  EXPECT_EQ(strlen(state->Choice.ChoiceText[0].data()), 63u);
  // Single-byte text is cut at 64 bytes.
  EXPECT_EQ(strlen(state->Choice.ChoiceText[1].data()), 64u);
}

TEST_F(PlayTest, WindowListHoverColoursAndAPickContinuesAtItsBranch) {
  Script("*select\n{one\n1\n{two\n2\n{three\n3\n}\nafter\n", "*select");
  // The pointer starts off the list, so no line is hovered when the choice opens.
  Move(10, 10);
  OfferChoice(*state);
  EXPECT_EQ(state->InteractionKind, kInteractionWindowList);
  EXPECT_EQ(state->Choice.HoveredChoice, 0);
  // Line indices are 1-based; y 190 hits the second line, and 0 means none.
  Move(400, 190);  // line 1
  EXPECT_EQ(state->Choice.HoveredChoice, 2);
  Move(400, 100);  // off the list: every line white again
  EXPECT_EQ(state->Choice.HoveredChoice, 0);
  // Down with nothing hovered moves the pointer by posting a move event. The hover changes only
  // after ProcessMessages hands that event to HandleInput through the forwarder.
  Press(Key::Down);                           // no line hovered: the pointer goes to the last line
  EXPECT_EQ(state->Choice.HoveredChoice, 0);  // the move arrives as an event of the platform
  platform.ProcessMessages();
  EXPECT_EQ(state->Input.PointerY, WindowListPointerY(2));
  EXPECT_EQ(state->Choice.HoveredChoice, 3);
  Press(Key::Up);
  platform.ProcessMessages();
  EXPECT_EQ(state->Choice.HoveredChoice, 2);
  // Picking the second line jumps to just after {two, asks for the next line, and starts the
  // 10-frame click debounce.
  Click(400, 190);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{two"));
  EXPECT_TRUE(state->Script.NeedNextLine);
  EXPECT_EQ(state->ClickDebounce, 10);
}

TEST_F(PlayTest, AClickWithinTenFramesOfTheLastDoesNotPick) {
  Script("*select\n{one\n1\n{two\n2\n}\n", "*select");
  OfferChoice(*state);
  state->ClickDebounce = 10;
  Click(400, 160);
  EXPECT_EQ(state->InteractionKind, kInteractionWindowList);
  // Each AppIdle call takes one off the debounce, so ten calls bring it to 0.
  for (int i = 0; i < 10; ++i) AppIdle(*state);
  EXPECT_EQ(state->ClickDebounce, 0);
  Click(400, 160);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{one"));
}

TEST_F(PlayTest, WindowListPixelsAreTheMaskedBlendOfItsPicture) {
  // SW3 is 840 wide: the left 420 columns are the flat picture and the right 420 its mask, a ramp
  // of (x - 420) / 2 + y.
  Bitmap list(2 * 420, 120);
  for (int y = 0; y < list.Height; ++y)
    for (int x = 0; x < list.Width; ++x) {
      uint8_t* p = list.At(x, y);
      if (x < 420)
        p[0] = 0x20, p[1] = 0x40, p[2] = 0x80;
      else
        p[0] = p[1] = p[2] = uint8_t((x - 420) / 2 + y);
    }
  Archives({{"SW3", list}});
  state->Text.WindowVisible = false;  // no buttons drawn over the screen
  Bitmap& screen = state->Layers.ScreenSurface;
  screen.Fill(0x3070B0);
  const Bitmap before = screen;
  Script("*select\n{one\n{two\n{three\n}\n", "*select");
  OfferChoice(*state);
  // Pixels the text does not reach: the left edge of the list and its bottom rows.
  for (auto [x, y] : {std::pair{0, 0}, {3, 60}, {419, 119}, {200, 110}, {10, 5}}) {
    // Only pixels without text are checked, so each is exactly (screen * (255 - m) + picture * m)
    // >> 8.
    const int m = list.At(420 + x, y)[0];
    const uint8_t* d = before.At(kListX + x, kListTop + y);
    const uint8_t* s = list.At(x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(screen.At(kListX + x, kListTop + y)[c], (d[c] * (255 - m) + s[c] * m) >> 8)
          << x << "," << y;
  }
  // The window surface gets the same first row of the list.
  EXPECT_EQ(std::memcmp(platform.WindowSurface().At(kListX, kListTop), screen.At(kListX, kListTop),
                        420 * 3),
            0);
  // Closing the choice restores both the screen and the window surface.
  CloseWindowChoice(*state);
  EXPECT_EQ(screen, before);  // the list is gone
  EXPECT_EQ(platform.WindowSurface(), before);
}

TEST_F(PlayTest, NovelLayoutListHitsItsTextLines) {
  state->Text.NovelLayout = true;
  state->Text.TextCursor.Line = 2;
  Script("*select\n{abc\n1\n{defgh\n2\n}\n", "*select");
  OfferChoice(*state);
  EXPECT_EQ(state->InteractionKind, kInteractionNovelList);
  const ChoiceRectangle r = state->Choice.ChoiceRect[1];
  EXPECT_EQ(r.Left, 28);
  EXPECT_EQ(r.Right, 28 + 12 * 5);
  EXPECT_EQ(r.Top, 32 + 32 * 3);
  EXPECT_EQ(r.Bottom, 56 + 32 * 3);
  EXPECT_EQ(state->Text.TextCursor.Line, 4);
  Move(40, 140);
  EXPECT_EQ(state->Choice.HoveredChoice, 2);
  Click(40, 140);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{defgh"));
}

TEST_F(PlayTest, HotAreasHighlightAndTheRightClickCancelLabel) {
  Bitmap sheet(800, 600);
  sheet.Fill(0x00FF00);
  // Area lines are key, left, top, right, bottom. The #box line gives its corners reversed and
  // adds a source rectangle (0, 0, 10, 10) and a destination at (700, 500).
  const std::string map =
      ":ROOM\n3\ndoor,100,100,200,200\n#box,400,300,300,250,0,0,10,10,700,500\n"
      "off,10,10,50,50\n";
  Archives({}, {{"map", map}});
  state->Layers.OverlaySheet = sheet;
  Bitmap& screen = state->Layers.ScreenSurface;
  screen.Fill(0x000000);
  Script("*clickmap ROOM,back\n{*door\nd\n{#box\nb\n{(V001=1)off\no\n}\n:back\nback\n",
         "*clickmap ROOM,back");
  OfferHotAreas(*state, "ROOM,back");
  const ChoiceState& c = state->Choice;
  EXPECT_EQ(state->InteractionKind, kInteractionHotAreas);
  EXPECT_EQ(c.CancelLabel, "back");
  EXPECT_EQ(c.HotAreaCount, 3);
  // The reversed corners are swapped, so Left and Top are the smaller values.
  EXPECT_EQ(c.ChoiceRect[1].Left, 300);  // swapped
  EXPECT_EQ(c.ChoiceRect[1].Top, 250);
  EXPECT_FALSE(c.HotAreaEnabled[2]);
  Move(30, 30);  // the disabled area
  EXPECT_EQ(c.HoveredChoice, 0);
  Move(150, 150);
  EXPECT_EQ(c.HoveredChoice, 1);
  EXPECT_EQ(screen.At(150, 150)[1], 0xFF);  // "*": the area from the sheet
  EXPECT_EQ(screen.At(250, 150)[1], 0x00);
  // x 100 is the area's left edge and does not count as inside.
  Move(100, 150);  // on the edge: outside
  EXPECT_EQ(c.HoveredChoice, 0);
  EXPECT_EQ(screen.At(150, 150)[1], 0x00);
  Move(350, 270);
  EXPECT_EQ(c.HoveredChoice, 2);
  EXPECT_EQ(screen.At(705, 505)[1], 0xFF);  // "#": the extra rectangle at its destination
  EXPECT_EQ(screen.At(715, 515)[1], 0x00);
  // A left click on nothing does nothing; a right click leaves through the label anywhere.
  Click(600, 100);
  EXPECT_EQ(state->InteractionKind, kInteractionHotAreas);
  Click(600, 100, MouseButton::Right);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter(":back"));
}

TEST_F(PlayTest, HotAreasWithoutACancelLabelTakeTheRightClickAsAPick) {
  // Without a cancel label a right click is an ordinary pick: outside any area it does nothing and
  // does not hide the window, and on an area it jumps to that area's branch.
  Archives({}, {{"map", ":ROOM\n1\ndoor,100,100,200,200\n"}});
  Script("*clickmap ROOM\n{door\nd\n}\n", "*clickmap ROOM");
  OfferHotAreas(*state, "ROOM");
  EXPECT_EQ(state->Choice.CancelLabel, "");
  Click(600, 100, MouseButton::Right);
  EXPECT_EQ(state->InteractionKind, kInteractionHotAreas);
  EXPECT_EQ(state->GameMode, kModeScript);
  Click(150, 150, MouseButton::Right);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{door"));
}

TEST_F(PlayTest, BlankLinesInTheHotAreaListChangeNothing) {
  // A blank line after the label, between areas and before the next label.
  Archives({}, {{"map",
                 ":HALL\n1\nx,0,0,9,9\n\n:ROOM\n\n2\ndoor,100,100,200,200\n\n"
                 "window,300,100,400,200\n\n:END\n"}});
  Script("*clickmap ROOM\n{door\nd\n{window\nw\n}\n", "*clickmap ROOM");
  OfferHotAreas(*state, "ROOM");
  const ChoiceState& c = state->Choice;
  ASSERT_EQ(c.HotAreaCount, 2);
  EXPECT_EQ(c.HotAreaKey[1], "window");
  Move(350, 150);
  EXPECT_EQ(c.HoveredChoice, 2);
  Click(350, 150);
  EXPECT_EQ(state->InteractionKind, 0);
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{window"));
}

TEST_F(PlayTest, SwitchTakesTheFirstCaseThatHolds) {
  // Cases are tried in order and the first whose name matches and whose condition holds is taken.
  // "{:days" never matches "day", and the plain "{:day" catches every remaining value.
  const std::string source =
      "*switch day\n{:day(V001=1)\none\n{:days\nlong name\n{:day(V001=2)\ntwo\n{:day\nother\n"
      "}:day\nend\n*switch\n{(V002=1)\nx\n{\ny\n}\nz\n";
  struct Case {
    int v1;
    std::string after;
  } cases[] = {{1, "{:day(V001=1)"}, {2, "{:day(V001=2)"}, {3, "{:day"}};
  for (const auto& k : cases) {
    Script(source, "*switch day");
    state->Vars.Values[1] = k.v1;
    SwitchTo(*state, "day");
    EXPECT_EQ(state->Script.ScriptPos, PosAfter(k.after)) << k.v1;
  }
  // With no case holding, ScriptPos lands on the "}:day" end line: 4 bytes past the case line skip
  // "one" and its NUL.
  Script("*switch day\n{:day(V001=1)\none\n}:day\nend\n", "*switch day");
  SwitchTo(*state, "day");
  EXPECT_EQ(state->Script.ScriptPos, PosAfter("{:day(V001=1)") + 4);  // the end line
  // An unnamed switch (empty name) takes the first condition that holds, else the bare "{" line.
  for (auto [v2, after] : {std::pair{1, "{(V002=1)"}, {0, "{"}}) {
    Script(source, "*switch");
    state->Vars.Values[2] = v2;
    SwitchTo(*state, "");
    EXPECT_EQ(state->Script.ScriptPos, PosAfter(after)) << v2;
  }
}

}  // namespace
}  // namespace hotaru
