// The save and load screen played headless with the mouse: opening it from the tool bar and from
// the script, selecting, the double press, the buttons, the overwrite question, dragging slots,
// the captions, and the picture checked against the blend.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/png_io.h"
#include "support/test_game.h"
#include "system/save_codec.h"

namespace hotaru::test {
namespace {

namespace fs = std::filesystem;

// Colours of the test pictures (blue, green, red bytes as the surfaces hold them).
struct Colour {
  uint8_t b, g, r;
};
constexpr Colour kBackground{0x20, 0x60, 0xA0};  // "sl_bg1"
constexpr Colour kIcon{0xF0, 0xF0, 0x10};        // the slot icon of "sv_parts"
constexpr Colour kGame{0x40, 0x80, 0xC0};        // the story's background S48c

void Fill(Bitmap& b, int x, int y, int w, int h, Colour c) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      uint8_t* p = b.At(xx, yy);
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
}

// "sv_parts" with a solid colour for each face (its column and row in the colour), the icon and
// the titles.
Bitmap Parts() {
  Bitmap parts(320, 488);
  for (int column = 0; column < 3; ++column)
    for (int row = 0; row < 4; ++row)
      Fill(parts, 104 * column, 104 * row, 104, 104,
           {uint8_t(10 + column), uint8_t(20 + row), 0x55});
  Fill(parts, 0, 416, 70, 70, kIcon);
  Fill(parts, 70, 416, 120, 60, {1, 2, 3});
  Fill(parts, 191, 416, 120, 60, {4, 5, 6});
  return parts;
}

// The centre of a slot's cell, and of the three buttons.
std::string Cell(int slot) {
  const int n = slot - 1;
  const int x = (n < 20 ? 31 : 471) + 76 * (n % 4) + 35;
  const int y = 71 + 77 * ((n % 20) / 4) + 35;
  return std::to_string(x) + " " + std::to_string(y);
}
constexpr const char* kActButton = "400 140";
constexpr const char* kDeleteButton = "400 280";
constexpr const char* kBackButton = "400 420";

class SaveScreenTest : public ::testing::Test {
 protected:
  void Build(const std::string& script) {
    Bitmap background(800, 600);
    Fill(background, 0, 0, 800, 600, kBackground);
    game.AddPicture("sl_bg1", background);
    game.AddPicture("sv_parts", Parts());
    game.AddScript("main", script);
    game.Build();
  }
  HeadlessRun Play(const std::string& input) {
    return game.Run(input, {"--date=2024-08-12T21:30:00"});
  }
  nlohmann::json S(const std::string& name) { return game.State(name); }
  std::string Slot(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "/save/save%02d.dat", n);
    return game.GameDir() + name;
  }
  // A slot file holding a header with this title.
  void PutSlot(int n, const std::string& title) {
    fs::create_directories(game.GameDir() + "/save");
    SaveFile f;
    f.Header = FormatSaveHeader({2024, 8, 13, 10, 0, 0}, 2, title, false);
    SetNameField(f.Names.CurrentScript, "main");
    f.Registers.ScriptRunning = 1;
    f.Registers.NeedNextLine = 1;
    f.Registers.PageEmpty = 1;
    WriteBytes(Slot(n), EncodeSaveFile(f));
  }
  static std::vector<std::string> SaveActions(const HeadlessRun& run) {
    std::vector<std::string> actions;
    for (const auto& e : run.Events("save")) {
      std::string a = e["action"].get<std::string>() + " " + std::to_string(e["slot"].get<int>());
      if (e.contains("to")) a.append(" ").append(std::to_string(e["to"].get<int>()));
      actions.push_back(a);
    }
    return actions;
  }
  TestGame game;
};

const char* const kStory = "!V900=1\n*title 海\n*gra S48c\n「はじめ」\n\\\n「つぎ」\n\\\n";

TEST_F(SaveScreenTest, SavingIntoAnEmptySlotFromTheToolBar) {
  Build(kStory);
  HeadlessRun run = Play(std::string("idle\nsnap @/game.png\ntoolbar save\nstate @/open.json\n") +
                         "click " + Cell(3) + "\nstate @/selected.json\nclick " + kActButton +
                         "\nidle\nstate @/saved.json\nsnap @/after.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto open = S("open.json");
  EXPECT_EQ(open["SaveLoadScreen"], 2);
  EXPECT_EQ(open["SaveScreenMode"], true);
  EXPECT_EQ(open["ToolbarEnabled"][1], false);  // ロード and セーブ are off while it is open
  EXPECT_EQ(open["ToolbarEnabled"][2], false);
  EXPECT_EQ(S("selected.json")["SelectedSlot"], 3);
  EXPECT_EQ(S("selected.json")["DragArmed"], false);  // the click released it
  EXPECT_EQ(SaveActions(run), std::vector<std::string>{"save 3"});
  EXPECT_EQ(S("saved.json")["SaveLoadScreen"], 0);
  EXPECT_EQ(ReadBytes(Slot(3)).size(), kSaveFileSize);
  EXPECT_EQ(ReadBytes(game.Path("after.png")), ReadBytes(game.Path("game.png")));
}

TEST_F(SaveScreenTest, AQuickSlotCountsAsEmptyWhenSaving) {
  Build(kStory);
  PutSlot(25, "old");
  HeadlessRun run = Play(std::string("idle\ntoolbar save\nstate @/open.json\nclick ") + Cell(25) +
                         "\nclick " + kActButton + "\nstate @/asked.json\nidle\n");
  EXPECT_EQ(S("open.json")["SlotUsed"], nlohmann::json::array());
  EXPECT_EQ(S("asked.json")["PromptKind"], 0);  // nothing asked
  EXPECT_EQ(SaveActions(run), std::vector<std::string>{"save 25"});
}

TEST_F(SaveScreenTest, AUsedSlotAsksBeforeItIsOverwritten) {
  Build(kStory);
  PutSlot(3, "old");
  const Bytes old = ReadBytes(Slot(3));
  HeadlessRun run =
      Play(std::string("idle\ntoolbar save\nclick ") + Cell(3) + "\nclick " + kActButton +
           "\nstate @/asked.json\nclick 500 200\nstate @/no.json\n" + "click " + kActButton +
           "\nmove 320 200\nclick 320 200\nidle\n" + "state @/yes.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("asked.json")["PromptKind"], 4);
  EXPECT_EQ(S("no.json")["PromptKind"], 0);
  EXPECT_EQ(S("no.json")["SaveLoadScreen"], 2);  // "いいえ": back on the screen
  // "はい" saves into the slot asked about, not the one under "はい" (slot 8).
  EXPECT_EQ(SaveActions(run), std::vector<std::string>{"save 3"});
  EXPECT_NE(ReadBytes(Slot(3)), old);
  EXPECT_FALSE(fs::exists(Slot(8)));
  EXPECT_EQ(S("yes.json")["SaveLoadScreen"], 0);
}

TEST_F(SaveScreenTest, DraggingSwapsMovesAndCopies) {
  Build(kStory);
  PutSlot(3, "three");
  PutSlot(7, "seven");
  auto drag = [&](int from, int to) {
    std::string input = "press ";
    return input.append(Cell(from))
        .append("\nmove ")
        .append(Cell(to))
        .append("\nrelease ")
        .append(Cell(to))
        .append("\n");
  };
  HeadlessRun run = Play(std::string("idle\ntoolbar load\n") + drag(3, 7) +
                         "state @/swapped.json\n" + drag(7, 30) + drag(3, 30) +
                         "state @/copied.json\n" + drag(7, 12) + "state @/moved.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(SaveActions(run), (std::vector<std::string>{"swap 3 7", "copy 7 30", "move 7 12"}));
  auto title = [](const nlohmann::json& s, int slot) {
    return s["SlotCaptions"][std::to_string(slot)][2].get<std::string>();
  };
  auto swapped = S("swapped.json");
  EXPECT_EQ(title(swapped, 3), "seven");
  EXPECT_EQ(title(swapped, 7), "three");
  auto copied = S("copied.json");
  EXPECT_EQ(title(copied, 30), "three");  // 3 onto the used 30 did nothing
  EXPECT_EQ(title(copied, 7), "three");
  EXPECT_EQ(S("moved.json")["SlotUsed"], nlohmann::json::array({3, 12, 30}));
}

// The 300 ms to the millisecond are a unit test (the input's waits end on a pass of the loop).
TEST_F(SaveScreenTest, ASecondPressSoonLoadsALateOneOnlySelects) {
  Build(kStory);
  PutSlot(4, "four");
  HeadlessRun slow = Play(std::string("idle\ntoolbar load\nclick ") + Cell(4) + "\nwait 400\n" +
                          "click " + Cell(4) + "\nstate @/slow.json\n");
  EXPECT_TRUE(SaveActions(slow).empty());
  EXPECT_EQ(S("slow.json")["SelectedSlot"], 4);
  EXPECT_EQ(S("slow.json")["SaveLoadScreen"], 2);
  HeadlessRun quick = Play(std::string("idle\ntoolbar load\nclick ") + Cell(4) + "\nwait 200\n" +
                           "click " + Cell(4) + "\nidle\nstate @/quick.json\n");
  EXPECT_EQ(SaveActions(quick), std::vector<std::string>{"load 4"});
  EXPECT_EQ(S("quick.json")["SaveLoadScreen"], 0);
  // A double click acts at once.
  HeadlessRun twice = Play(std::string("idle\ntoolbar load\ndblclick ") + Cell(4) + "\nidle\n");
  EXPECT_EQ(SaveActions(twice), std::vector<std::string>{"load 4"});
}

TEST_F(SaveScreenTest, CaptionsDeleteBackAndTheScriptCommands) {
  Build("!V900=1\n*title 海辺\n*gra S48c\n「はじめ」\n*save\n\\\n*load\n\\\n");
  PutSlot(2, "two");
  HeadlessRun run =
      Play(std::string("idle\nstate @/bysave.json\nclick ") + Cell(5) + "\nclick " + kActButton +
           "\nidle\nclick 300 300\nidle\nstate @/byload.json\n" + "move " + Cell(5) +
           "\nstate @/hover.json\nclick " + Cell(2) + "\nclick " + kDeleteButton +
           "\nstate @/deleted.json\nclick " + kBackButton + "\nstate @/back.json\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(S("bysave.json")["SaveScreenMode"], true);  // "*save" opened the save screen
  auto byload = S("byload.json");
  EXPECT_EQ(byload["SaveScreenMode"], false);
  EXPECT_EQ(byload["SlotUsed"], nlohmann::json::array({2, 5}));
  EXPECT_EQ(byload["SlotCaptions"]["5"][1], "８月１２日（火）");  // V900 = 1
  EXPECT_EQ(byload["SlotCaptions"]["5"][2], "海辺");
  EXPECT_EQ(S("hover.json")["HoverTarget"], 5);
  EXPECT_EQ(S("deleted.json")["SlotUsed"], nlohmann::json::array({5}));
  EXPECT_FALSE(fs::exists(Slot(2)));
  EXPECT_EQ(S("back.json")["SaveLoadScreen"], 0);
  EXPECT_EQ(SaveActions(run), (std::vector<std::string>{"save 5", "delete 2"}));
}

TEST_F(SaveScreenTest, ARightClickOrEscapeLeaves) {
  Build(kStory);
  HeadlessRun run = Play(
      "idle\ntoolbar save\nclick 600 560 right\nstate @/right.json\n"
      "toolbar load\nkey Escape\nstate @/escape.json\n");
  EXPECT_EQ(S("right.json")["SaveLoadScreen"], 0);
  EXPECT_EQ(S("escape.json")["SaveLoadScreen"], 0);
  EXPECT_EQ(S("escape.json")["ToolbarEnabled"][2], true);
}

TEST_F(SaveScreenTest, ThePictureIsTheCompositionBlendedHalfOverTheGame) {
  Build(kStory);
  PutSlot(1, "one");
  HeadlessRun run =
      Play(std::string("idle\ntoolbar load\nmove 600 590\nsnap @/screen.png\n") + "move " +
           Cell(1) + "\nsnap @/hover.png\nclick " + Cell(1) +
           "\nmove 600 590\nsnap @/selected.png\nmove " + kBackButton + "\nsnap @/button.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto screen = DecodePng(ReadBytes(game.Path("screen.png")));
  auto hover = DecodePng(ReadBytes(game.Path("hover.png")));
  auto selected = DecodePng(ReadBytes(game.Path("selected.png")));
  auto button = DecodePng(ReadBytes(game.Path("button.png")));
  ASSERT_TRUE(screen && hover && selected && button);
  auto blend = [](uint8_t top, uint8_t game) { return (top * 128 + game * 128) >> 8; };
  auto expect = [](const Bitmap& b, int x, int y, int bl, int gr, int rd, const char* what) {
    EXPECT_EQ(b.At(x, y)[0], bl) << what;
    EXPECT_EQ(b.At(x, y)[1], gr) << what;
    EXPECT_EQ(b.At(x, y)[2], rd) << what;
  };
  // The background, away from every cell and button.
  expect(*screen, 5, 5, blend(kBackground.b, kGame.b), blend(kBackground.g, kGame.g),
         blend(kBackground.r, kGame.r), "background");
  // Slot 1's icon, blended; the unused slot 2 shows the background.
  expect(*screen, 31 + 60, 71 + 60, blend(kIcon.b, kGame.b), blend(kIcon.g, kGame.g),
         blend(kIcon.r, kGame.r), "icon");
  expect(*screen, 31 + 76 + 60, 71 + 60, blend(kBackground.b, kGame.b),
         blend(kBackground.g, kGame.g), blend(kBackground.r, kGame.r), "empty cell");
  // The load button's normal face (column 0, row 0) and the load title.
  expect(*screen, 400, 140, blend(10, kGame.b), blend(20, kGame.g), blend(0x55, kGame.r), "face");
  expect(*screen, 400, 30, blend(1, kGame.b), blend(2, kGame.g), blend(3, kGame.r), "title");
  // Hovered: the cell unblended.
  expect(*hover, 31 + 60, 71 + 60, kIcon.b, kIcon.g, kIcon.r, "hovered icon");
  // Selected: unblended inside the green frame, inset by 4.
  expect(*selected, 31 + 60, 71 + 60, kIcon.b, kIcon.g, kIcon.r, "selected icon");
  expect(*selected, 31 + 4, 71 + 30, 0x00, 0xFF, 0x00, "frame");
  expect(*selected, 31 + 30, 71 + 63, 0x00, 0xFF, 0x00, "frame");
  // The back button's hover face: column 1, row 3.
  expect(*button, 400, 420, 11, 23, 0x55, "back hover");
}

}  // namespace
}  // namespace hotaru::test

namespace hotaru::test {
namespace {

// The demo game draws its save screen from its own pictures.
TEST(SaveScreenDemo, TheDemoHasEveryPictureOfTheScreen) {
  TempDir dir;
  WriteFile(dir / "input.txt", "idle\ntoolbar save\nmove 400 140\nstate " + (dir / "s.json") +
                                   "\nsnap " + (dir / "screen.png") + "\n");
  const RunResult r = test::Run({HOTARU_BIN, "--headless", "--game", HOTARU_DEMO_DIR, "--save-dir",
                                 dir / "saves", "--config-dir", dir / "config", "--input",
                                 dir / "input.txt", "--trace", dir / "trace.jsonl"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string trace = ReadFile(dir / "trace.jsonl");
  EXPECT_EQ(trace.find("GRA:sl_bg1"), std::string::npos);
  EXPECT_EQ(trace.find("GRA:sv_parts"), std::string::npos);
  const auto s = nlohmann::json::parse(ReadFile(dir / "s.json"));
  EXPECT_EQ(s["SaveLoadScreen"], 2);
  EXPECT_EQ(s["HoverTarget"], 41);
  EXPECT_TRUE(DecodePng(ReadBytes(dir / "screen.png")).has_value());
}

}  // namespace
}  // namespace hotaru::test
