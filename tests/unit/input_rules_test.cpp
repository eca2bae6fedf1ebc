// The pure decisions of the player's input: the action table, skip and auto rules, the window
// buttons' hit test, the tool bar's enabled buttons, the prompt's darkening and the choice and
// backlog geometry.
#include <gtest/gtest.h>

#include "system/input_actions.h"
#include "system/prompt.h"
#include "system/skip_auto.h"
#include "system/toolbar.h"
#include "system/window_buttons.h"
#include "text/choices.h"

namespace hotaru {
namespace {

// PlayerAction is the common output of ActionForKey and ActionForControllerButton, so one switch
// on the action can serve both devices. The pad's A and B give LeftClick and RightClick, not the
// keyboard's KeyConfirm and KeyCancel. Both shoulders give SkipWhileHeld. F2, Other and Back give
// None.
TEST(InputRules, KeysAndControllerButtonsShareOneActionTable) {
  struct KeyCase {
    Key key;
    PlayerAction action;
  } keys[] = {
      {Key::Return, PlayerAction::KeyConfirm},
      {Key::Escape, PlayerAction::KeyCancel},
      {Key::Space, PlayerAction::ToggleHide},
      {Key::BackSpace, PlayerAction::Backlog},
      {Key::Shift, PlayerAction::SkipWhileHeld},
      {Key::Control, PlayerAction::ToggleAuto},
      {Key::Up, PlayerAction::ChoiceUp},
      {Key::Down, PlayerAction::ChoiceDown},
      {Key::F2, PlayerAction::None},
      {Key::Other, PlayerAction::None},
  };
  // The key's enum number is streamed so a failure shows which row broke.
  for (const auto& c : keys) EXPECT_EQ(ActionForKey(c.key), c.action) << int(c.key);
  struct PadCase {
    ControllerButton button;
    PlayerAction action;
  } pad[] = {
      {ControllerButton::A, PlayerAction::LeftClick},
      {ControllerButton::B, PlayerAction::RightClick},
      {ControllerButton::Y, PlayerAction::Backlog},
      {ControllerButton::X, PlayerAction::ToggleHide},
      {ControllerButton::LeftShoulder, PlayerAction::SkipWhileHeld},
      {ControllerButton::RightShoulder, PlayerAction::SkipWhileHeld},
      {ControllerButton::Start, PlayerAction::ToggleAuto},
      {ControllerButton::DpadUp, PlayerAction::ChoiceUp},
      {ControllerButton::DpadDown, PlayerAction::ChoiceDown},
      {ControllerButton::Back, PlayerAction::None},
  };
  for (const auto& c : pad)
    EXPECT_EQ(ActionForControllerButton(c.button), c.action) << int(c.button);
}

// Each row is skipMode, then the expected result of SkipStateForButton, then that of
// SkipStateForHeldKey. Modes 0 and 1 give the same state for button and key (1, 2). Mode 2 splits
// them: 3 from the button, 1 from the held key.
TEST(InputRules, SkipStatesByTheSkipModeSetting) {
  struct Case {
    int32_t skipMode, button, heldKey;
  } cases[] = {{0, 1, 1}, {1, 2, 2}, {2, 3, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkipStateForButton(c.skipMode), c.button) << c.skipMode;
    EXPECT_EQ(SkipStateForHeldKey(c.skipMode), c.heldKey) << c.skipMode;
  }
}

// The rows fix the indicator's inclusive bounds as x 654..753 and y 431..454. The checked points
// on each side are out. Levels step once per ten pixels from x 665 (665 gives 2, 715 gives 7),
// with the left edge 654..664 at level 1 and 745..753 at 10.
TEST(InputRules, AutoIndicatorLevels) {
  struct Case {
    int x, y;
    bool inside;
    int32_t level;
  } cases[] = {
      {653, 440, false, 0}, {654, 440, true, 1},  {664, 440, true, 1},  {665, 440, true, 2},
      {715, 440, true, 7},  {735, 440, true, 9},  {745, 440, true, 10}, {753, 440, true, 10},
      {754, 440, false, 0}, {700, 430, false, 0}, {700, 431, true, 5},  {700, 454, true, 5},
      {700, 455, false, 0},
  };
  // A level is only asked for at points inside the indicator, since AutoLevelAt takes x alone.
  for (const auto& c : cases) {
    EXPECT_EQ(InAutoIndicator(c.x, c.y), c.inside) << c.x << "," << c.y;
    if (c.inside) {
      EXPECT_EQ(AutoLevelAt(c.x), c.level) << c.x;
    }
  }
  // Of the remembered levels, the checked values 1, 5 and 6 come back unchanged, while 0, 7, 10
  // and -1 all fall back to level 3.
  struct Memory {
    int32_t memory, level;
  } memories[] = {{0, 3}, {1, 1}, {5, 5}, {6, 6}, {7, 3}, {10, 3}, {-1, 3}};
  for (const auto& m : memories) EXPECT_EQ(AutoLevelAtSwitchOn(m.memory), m.level) << m.memory;
}

// Each point is a button's centre, given as frame offsets plus the frame origin. The numbers 1 to
// 7 are skip, auto, hide, save, load, backlog and voice, and 0 is no button. saveEnable 1 blocks
// only save, 2 also blocks load, and 3 also blocks skip. Scene viewing blocks save and load.
// kChoiceButtons leaves only skip, auto, save and backlog.
TEST(InputRules, WindowButtonsHitTestWithSaveEnableAndSceneViewing) {
  // Centres of the rectangles on the game surface (frame origin 7,455).
  const int skip[2] = {7 + 749, 455 + 31}, autoB[2] = {7 + 690, 455 + 31};
  const int save[2] = {7 + 700, 455 + 59}, load[2] = {7 + 700, 455 + 83};
  const int backlog[2] = {7 + 637, 455 + 31}, voice[2] = {7 + 700, 455 + 107};
  const int hide[2] = {7 + 780, 455 + 143};
  struct Case {
    const int* at;
    int32_t saveEnable;
    bool scene;
    ButtonMask allowed;
    int button;
  } cases[] = {
      {skip, 0, false, kAllButtons, 1},     {autoB, 0, false, kAllButtons, 2},
      {hide, 0, false, kAllButtons, 3},     {save, 0, false, kAllButtons, 4},
      {load, 0, false, kAllButtons, 5},     {backlog, 0, false, kAllButtons, 6},
      {voice, 0, false, kAllButtons, 7},    {save, 1, false, kAllButtons, 0},
      {load, 1, false, kAllButtons, 5},     {load, 2, false, kAllButtons, 0},
      {skip, 2, false, kAllButtons, 1},     {skip, 3, false, kAllButtons, 0},
      {save, 0, true, kAllButtons, 0},      {load, 0, true, kAllButtons, 0},
      {skip, 0, false, kChoiceButtons, 1},  {autoB, 0, false, kChoiceButtons, 2},
      {save, 0, false, kChoiceButtons, 4},  {backlog, 0, false, kChoiceButtons, 6},
      {hide, 0, false, kChoiceButtons, 0},  {load, 0, false, kChoiceButtons, 0},
      {voice, 0, false, kChoiceButtons, 0},
  };
  // On failure the point and the saveEnable value are streamed.
  for (const auto& c : cases)
    EXPECT_EQ(ButtonAtPoint(c.at[0], c.at[1], c.saveEnable, c.scene, c.allowed), c.button)
        << c.at[0] << "," << c.at[1] << " S000=" << c.saveEnable;
  // Bounds are inclusive.
  EXPECT_EQ(ButtonAtPoint(7 + 735, 455 + 17, 0, false, kAllButtons), 1);
  // The skip rectangle's far corner is frame 763,45; one pixel right of it, at 764, hits nothing.
  EXPECT_EQ(ButtonAtPoint(7 + 763, 455 + 45, 0, false, kAllButtons), 1);
  EXPECT_EQ(ButtonAtPoint(7 + 764, 455 + 45, 0, false, kAllButtons), 0);
  // A point outside every rectangle gives 0.
  EXPECT_EQ(ButtonAtPoint(100, 100, 0, false, kAllButtons), 0);
}

// Each row's array holds the expected enabled flags for quit, load, save and settings. Busy turns
// all four off. saveEnable 1 turns off save, and 2 or 3 turn off load too. An open save screen
// also turns off load and save. An open backlog leaves only load on.
TEST(InputRules, ToolbarButtonsFollowSaveEnableAndTheOpenScreens) {
  using A = std::array<bool, 4>;  // quit, load, save, settings
  struct Case {
    bool busy;
    int32_t saveEnable;
    bool saveScreen, backlog;
    A on;
  } cases[] = {
      {false, 0, false, false, {true, true, true, true}},
      {false, 1, false, false, {true, true, false, true}},
      {false, 2, false, false, {true, false, false, true}},
      {false, 3, false, false, {true, false, false, true}},
      {true, 0, false, false, {false, false, false, false}},
      {false, 0, true, false, {true, false, false, true}},
      {false, 0, false, true, {false, true, false, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToolbarEnabledFor(c.busy, c.saveEnable, c.saveScreen, c.backlog), c.on)
        << c.busy << " " << c.saveEnable << " " << c.saveScreen << " " << c.backlog;
  // The bar is wanted at 399,29 but not once x reaches 400 or y reaches 30.
  EXPECT_TRUE(ToolbarWantedAt(399, 29));
  EXPECT_FALSE(ToolbarWantedAt(400, 10));
  EXPECT_FALSE(ToolbarWantedAt(10, 30));
}

// The factor falls by 12 per row from 255 at row 0 to 75 at row 15, and holds at 63 for rows
// 16..71. It then climbs back the same way, giving 75 at row 72 and 255 at row 87.
TEST(InputRules, PromptBandDarkeningAndYesArea) {
  struct Case {
    int row, factor;
  } cases[] = {{0, 255}, {1, 243}, {15, 75}, {16, 63}, {71, 63}, {72, 75}, {86, 243}, {87, 255}};
  for (const auto& c : cases) EXPECT_EQ(PromptRowFactor(c.row), c.factor) << c.row;
  // 0x808080 puts 128 in every channel. So each checked byte should be 128 times its row's factor
  // shifted right by 8; row 15 gives 128 * 75 >> 8 = 37.
  Bitmap band(2, kPromptBandHeight);
  band.Fill(0x808080);
  DarkenPromptBand(band);
  EXPECT_EQ(band.At(1, 0)[0], 128 * 255 >> 8);
  EXPECT_EQ(band.At(0, 15)[2], 128 * 75 >> 8);
  EXPECT_EQ(band.At(0, 40)[1], 128 * 63 >> 8);
  // Together with the misses below, these points bound the yes area to x 300..369 and y 194..219,
  // inclusive.
  EXPECT_TRUE(PromptYesAt(300, 194));
  EXPECT_TRUE(PromptYesAt(369, 219));
  EXPECT_FALSE(PromptYesAt(370, 200));
  EXPECT_FALSE(PromptYesAt(299, 200));
  EXPECT_FALSE(PromptYesAt(320, 193));
  EXPECT_FALSE(PromptYesAt(320, 220));
}

TEST(InputRules, WindowListLinesAndKeyboardMoves) {
  struct Case {
    int x, y, count, line;
  } cases[] = {
      {190, 149, 3, 0},  {608, 177, 3, 0},  {400, 178, 3, 1},  {400, 237, 3, 2},
      {400, 238, 3, -1}, {400, 148, 3, -1}, {189, 160, 3, -1}, {609, 160, 3, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WindowListLineAt(c.x, c.y, c.count), c.line) << c.x << "," << c.y;
  EXPECT_EQ(WindowListPointerY(0), 161);
  EXPECT_EQ(WindowListPointerY(2), 221);
  struct Move {
    int hovered, count, up, down;
  } moves[] = {{-1, 3, 0, 2}, {0, 3, 0, 2}, {1, 3, 0, 1}, {2, 3, 0, 2}, {3, 3, 1, 2}};
  // The table covers hovered values from -1, the value WindowListLineAt returns off the list, to
  // 3, one past the last of the three lines.
  for (const auto& m : moves) {
    EXPECT_EQ(ChoiceLineUp(m.hovered, m.count), m.up) << m.hovered;
    EXPECT_EQ(ChoiceLineDown(m.hovered, m.count), m.down) << m.hovered;
  }
}

}  // namespace
}  // namespace hotaru
