// The save screen's rules: what lies where, the double press, what a drop does; and the double
// press to the millisecond on the virtual clock.
#include "system/save_screen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_fixture.h"
#include "support/test_support.h"
#include "system/save_codec.h"
#include "system/save_files.h"

namespace hotaru {
namespace {

// Each listed point sits just inside or just outside an edge of a slot cell or of one of the
// targets 41 to 43. 0 means the point hits nothing.
TEST(SaveScreenRules, TargetsByPosition) {
  struct Case {
    int x, y, target;
  };
  const Case cases[] = {
      {31, 71, 1},    {338, 71, 4},   {30, 100, 0},   {339, 100, 0},  {100, 70, 0},
      {100, 450, 17}, {100, 451, 0},  {107, 146, 1},  {108, 147, 6},  {471, 71, 21},
      {778, 450, 40}, {470, 100, 0},  {779, 100, 0},  {352, 96, 41},  {455, 199, 41},
      {351, 100, 0},  {456, 100, 0},  {400, 231, 0},  {400, 232, 42}, {400, 335, 42},
      {400, 336, 0},  {400, 368, 43}, {400, 471, 43}, {400, 472, 0},  {400, 210, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SaveScreenTargetAt(c.x, c.y), c.target) << c.x << "," << c.y;
}

TEST(SaveScreenRules, CellsOfTheTwoGrids) {
  // Slots 1 to 20 form the left grid, with cells 76 apart across and 77 apart down, four to a row.
  // Slots 21 to 40 repeat that grid from x 471.
  EXPECT_EQ(SlotCell(1).X, 31);
  EXPECT_EQ(SlotCell(1).Y, 71);
  EXPECT_EQ(SlotCell(4).X, 31 + 3 * 76);
  EXPECT_EQ(SlotCell(5).Y, 71 + 77);
  EXPECT_EQ(SlotCell(20).Y, 71 + 4 * 77);
  EXPECT_EQ(SlotCell(21).X, 471);
  EXPECT_EQ(SlotCell(21).Y, 71);
  EXPECT_EQ(SlotCell(40).X, 471 + 3 * 76);
  // The middle of every cell hits its own slot.
  for (int slot = 1; slot <= 40; ++slot)
    EXPECT_EQ(SaveScreenTargetAt(SlotCell(slot).X + 35, SlotCell(slot).Y + 35), slot) << slot;
}

TEST(SaveScreenRules, ASecondPressActsWithin300Milliseconds) {
  EXPECT_TRUE(PressActs(1000, 1000));
  EXPECT_TRUE(PressActs(1000, 1300));
  EXPECT_FALSE(PressActs(1000, 1301));
  // The difference modulo 2^32 is 256 + 44 = 300, which is still inside the window.
  EXPECT_TRUE(PressActs(0xFFFFFF00u, 0x0000002Cu));  // across the wrap of the clock
}

TEST(SaveScreenRules, Drops) {
  struct Case {
    int from, to;
    bool exists;
    SlotDrop drop;
  };
  // Within one grid (1..20 or 21..40), a drop onto a used slot swaps and onto an empty one moves.
  // Across grids, a drop copies onto an empty slot and does nothing onto a used one. A drop onto
  // the same slot, or from target 0, does nothing.
  const Case cases[] = {
      {3, 7, true, SlotDrop::Swap},    {3, 7, false, SlotDrop::Move},
      {3, 30, false, SlotDrop::Copy},  {3, 30, true, SlotDrop::None},
      {25, 21, true, SlotDrop::Swap},  {25, 2, false, SlotDrop::Copy},
      {20, 21, false, SlotDrop::Copy}, {5, 5, true, SlotDrop::None},
      {0, 5, false, SlotDrop::None},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DropAction(c.from, c.to, c.exists), c.drop) << c.from << " " << c.to;
}

class SaveScreenPressTest : public test::EngineTest {
 protected:
  // Each test gets its own save folder with a "save" subfolder, and slot 4 holds a file with a
  // valid header. That makes slot 4 the only used slot.
  SaveScreenPressTest() {
    state().SaveDir = dir.path().string();
    std::filesystem::create_directories(dir / "save");
    SaveFile f;
    f.Header = FormatSaveHeader({}, 0, "t", false);
    test::WriteBytes(SlotPath(state(), 4), EncodeSaveFile(f));
  }
  void Press(int slot) {
    // Press then release at the middle of the slot's cell, the same point the grid test shows hits
    // that slot.
    SaveScreenPress(state(), MouseButton::Left, SlotCell(slot).X + 35, SlotCell(slot).Y + 35);
    SaveScreenRelease(state(), SlotCell(slot).X + 35, SlotCell(slot).Y + 35);
  }
  test::TempDir dir;
};

TEST_F(SaveScreenPressTest, PressesExactly300MillisecondsApartActAnd301DoNot) {
  OpenSaveScreen(state(), false);
  ASSERT_EQ(state().SaveLoadScreen, 2);
  Press(4);
  EXPECT_EQ(state().SaveScreen.SelectedSlot, 4);
  // 301 ms is one past the window, so this press only selects the slot again.
  platform().AdvanceClock(301);
  Press(4);  // too late: only restarts the 300 ms
  EXPECT_EQ(state().SaveLoadScreen, 2);
  EXPECT_EQ(state().SaveScreen.SelectedSlot, 4);
  platform().AdvanceClock(300);
  Press(4);  // acts: the load (refused here: no script) closes the screen
  EXPECT_EQ(state().SaveLoadScreen, 0);
  EXPECT_EQ(state().SaveScreen.SelectedSlot, 0);
}

TEST_F(SaveScreenPressTest, InLoadModeOnlyUsedSlotsCanBeSelected) {
  OpenSaveScreen(state(), false);
  Press(5);
  EXPECT_EQ(state().SaveScreen.SelectedSlot, 0);
  CloseSaveScreen(state());
  OpenSaveScreen(state(), true);
  Press(5);
  EXPECT_EQ(state().SaveScreen.SelectedSlot, 5);
  // SlotUsed is indexed from 0, so slot 4 is entry 3.
  EXPECT_EQ(state().SaveScreen.SlotUsed[3], true);
}

}  // namespace
}  // namespace hotaru
