/*
 * Tests the message window: where typed Shift-JIS characters land on the page store, how lines
 * wrap and indent, how glyphs are blended onto the screen, and how page waits, read marks, the
 * name plate, the frame, hiding and title cards behave. It also tests the backlog ring of
 * fixed-size lines and the backlog viewer drawn over the screen. Characters enter only through
 * PutChar, one whole character per call. ClearPage starts each page, so most tests call it first.
 * All tests share one glyph cache, which survives from test to test. A final seeded random test
 * mixes every entry point, including damaged cursor and backlog values, and checks that the
 * backlog counters stay in range.
 */
#include "text/message_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/sjis.h"
#include "graphics/glyphs.h"
#include "graphics/layers.h"
#include "graphics/surface_ops.h"
#include "support/engine_fixture.h"
#include "resources/archive.h"
#include "resources/archive_format.h"
#include "resources/picture_codec.h"
#include "support/test_support.h"
#include "text/backlog.h"

namespace hotaru {
namespace {

// Each of these is a two-byte character, so it takes two page columns.
constexpr std::string_view kA = "\x82\xa0";      // あ
constexpr std::string_view kI = "\x82\xa2";      // い
constexpr std::string_view kMaru = "\x81\x42";   // 。
constexpr std::string_view kOpen = "\x81\x75";   // 「
constexpr std::string_view kClose = "\x81\x76";  // 」

// The cache is a function-local static, so glyphs rasterised in one test stay cached for later
// ones. Tests that count rasterisations therefore compare against a count taken just before.
GlyphCache& SharedGlyphs() {
  static GlyphCache cache;
  return cache;
}

// Blue rises with x / 4, green with y / 3 and red is fixed at 90, so a blend over any cell shows
// up as a difference from a flat colour. BgSurface gets the same picture.
class MessageWindowTest : public test::EngineTest {
 protected:
  MessageWindowTest() {
    state().Services.Glyphs = &SharedGlyphs();
    // A background with some structure, so that blends show.
    Bitmap& bg = state().Layers.ComposeSurface;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        uint8_t* p = bg.At(x, y);
        p[0] = uint8_t(x / 4), p[1] = uint8_t(y / 3), p[2] = 90;
      }
    state().Layers.BgSurface = bg;
  }

  // sjis::CharLength decides whether a character is one byte or two, so PutChar never receives
  // half of a double-byte character.
  void Type(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
      const size_t n = sjis::CharLength(text, pos);
      PutChar(state(), text.substr(pos, n));
      pos += n;
    }
  }
  // Page columns are byte offsets into the stored line, so substr(column, 2) reads back one
  // double-byte character.
  std::string PageLine(int line) {
    const auto& l = state().Text.PageText[size_t(line)];
    return std::string(reinterpret_cast<const char*>(l.data()), l.size());
  }
  TextCursorPos& Cursor() { return state().Text.TextCursor; }
};

std::string Repeat(std::string_view ch, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}

// Narration is stored after two zero bytes, so a character starts at column 2 and the cursor ends
// at 4. A line that opens with 「 starts at column 0. PageCharCount counts characters, not bytes:
// two here.
TEST_F(MessageWindowTest, NarrationIsIndentedAndDialogueIsNot) {
  ClearPage(state());
  EXPECT_TRUE(state().Text.WindowVisible);
  Type(kA);
  EXPECT_EQ(PageLine(0).substr(0, 4), std::string("\0\0", 2) + std::string(kA));
  EXPECT_EQ(Cursor().Column, 4);
  EXPECT_FALSE(state().Text.PageEmpty);
  ClearPage(state());
  EXPECT_TRUE(state().Text.PageEmpty);
  Type(std::string(kOpen) + std::string(kA));
  EXPECT_EQ(PageLine(0).substr(0, 4), std::string(kOpen) + std::string(kA));
  EXPECT_EQ(state().Text.PageCharCount, 2);
}

// A normal character must end by column 43: at 41 it fits and at 42 it wraps. The closing marks 。
// and 」 may also start at 42 or 43 and hang past the edge, but at 44 they wrap as well. Each wrap
// moves to the next line, past the two-column indent, and closes one backlog line, which is why
// the count is 1.
TEST_F(MessageWindowTest, ClosingMarksHangPastTheWrapColumn) {
  struct Case {
    int column;
    std::string_view ch;
    bool wraps;
  };
  const Case cases[] = {
      {42, kMaru, false}, {43, kMaru, false}, {44, kMaru, true},
      {42, kA, true},     {41, kA, false},    {42, kClose, false},
  };
  for (const Case& c : cases) {
    ClearPage(state());
    Cursor() = {1, c.column};
    PutChar(state(), c.ch);
    if (c.wraps) {
      EXPECT_EQ(Cursor().Line, 2) << c.column;
      // A wrapped line is narration again: indented.
      EXPECT_EQ(Cursor().Column, c.ch == kOpen ? 2 : 4) << c.column;
      EXPECT_EQ(state().Text.BacklogCount, 1);
      CloseBacklogLine(state());
    } else {
      EXPECT_EQ(Cursor().Line, 1) << c.column;
      EXPECT_EQ(Cursor().Column, c.column + 2) << c.column;
      EXPECT_EQ(PageLine(1).substr(size_t(c.column), 2), c.ch);
    }
    // Resetting the backlog makes the count check in the next wrapping case start again from zero.
    state().Text.BacklogCount = 0;
    state().Text.BacklogWritePos = 0;
  }
}

TEST_F(MessageWindowTest, ALongLineWrapsAtColumnFortyTwo) {
  ClearPage(state());
  Type(Repeat(kA, 21));  // columns 2..43
  EXPECT_EQ(Cursor().Line, 1);
  EXPECT_EQ(Cursor().Column, 4);  // the 21st character wrapped: 20 fit (columns 2..41)
  EXPECT_EQ(PageLine(1).substr(2, 2), kA);
}

TEST_F(MessageWindowTest, LinesPastTheStoreAreDrawnButNotKept) {
  ClearPage(state());
  const auto before = state().Text.PageText;
  Cursor() = {20, 2};
  PutChar(state(), kA);
  Cursor() = {57, 10};
  PutChar(state(), kA);
  EXPECT_EQ(state().Text.PageText, before);
  EXPECT_EQ(state().Text.PageCharCount, 2);
  Cursor() = {19, 2};
  PutChar(state(), kA);
  EXPECT_EQ(PageLine(19).substr(2, 2), kA);
}

// In the large font each character moves the cursor 3 columns, while its bytes still take 2. The
// first character sits at 2 and the second at 5, so the cursor ends at 8.
TEST_F(MessageWindowTest, LargeTextAdvancesThreeCells) {
  ClearPage(state());
  state().Text.LargeFont = true;
  Type(std::string(kA) + std::string(kI));
  EXPECT_EQ(Cursor().Column, 8);
  EXPECT_EQ(PageLine(0).substr(5, 2), kI);
}

// In the novel layout ClearPage leaves the window hidden and there is no indent. A character
// starting at 58 still fits, but the next one starts at 60, past 59, so it wraps to column 0 of
// the next line.
TEST_F(MessageWindowTest, NovelLayoutHasNoIndentAndWiderLines) {
  state().Text.NovelLayout = true;
  ClearPage(state());
  EXPECT_FALSE(state().Text.WindowVisible);
  Type(kA);
  EXPECT_EQ(Cursor().Column, 2);
  Cursor() = {3, 58};
  PutChar(state(), kA);
  EXPECT_EQ(Cursor().Line, 3);
  PutChar(state(), kA);  // column 60 > 59
  EXPECT_EQ(Cursor().Line, 4);
  EXPECT_EQ(Cursor().Column, 2);
}

// PageColours keeps the colour number of each character at its starting column: 2 at column 2 and
// 9 at column 4.
TEST_F(MessageWindowTest, ColourNumbersAreKeptPerCharacter) {
  ClearPage(state());
  state().Text.TextColour = 2;
  Type(kA);
  state().Text.TextColour = 9;
  Type(kI);
  EXPECT_EQ(state().Text.PageColours[0][2], 2);
  EXPECT_EQ(state().Text.PageColours[0][4], 9);
  EXPECT_EQ(state().Text.CurrentTextColour, TextPaletteColour(1));
}

// The typed page compared with a page rendered here from the same glyph cache.
TEST_F(MessageWindowTest, TypedTextMatchesGlyphsBlendedIntoTheirCells) {
  ClearPage(state());
  Bitmap expected = state().Layers.ScreenSurface;
  const std::string text = std::string(kOpen) + std::string(kA) + "A" + std::string(kMaru);
  state().Text.TextColour = 4;
  Type(text);
  // This sets the colour that BlendGlyph uses for the expected page to the one used while typing.
  SetTextColour(state(), 4);
  int column = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t n = sjis::CharLength(text, pos);
    Bitmap cell(kGlyphCellWidth, kGlyphCellHeight);
    const int x = 33 + 13 * column, y = 477;
    CopyRect(cell, 0, 0, expected, x, y, cell.Width, cell.Height);
    BlendGlyph(state(), RenderGlyph(state(), text.substr(pos, n)), cell, 0, 0);
    CopyRect(expected, x, y, cell, 0, 0, cell.Width, cell.Height);
    column += int(n);
    pos += n;
  }
  EXPECT_TRUE(state().Layers.ScreenSurface == expected);
  EXPECT_TRUE(platform().WindowSurface() == expected);
  // And the page redraw over a fresh screen gives the same picture.
  RefreshScreen(state());
  EXPECT_TRUE(state().Layers.ScreenSurface == expected);
}

// With smoothing off, a glyph over flat grey leaves pure white and pure black pixels in its area,
// counted here on the blue channel.
TEST_F(MessageWindowTest, PlainTextHasAHardShadow) {
  state().Settings.FONTAA = 0;
  ClearPage(state());
  state().Layers.ScreenSurface.Fill(0x808080);
  Type(std::string(kOpen) + std::string(kA));
  const Bitmap& s = state().Layers.ScreenSurface;
  int white = 0, black = 0;
  for (int y = 470; y < 520; ++y)
    for (int x = 30; x < 100; ++x) {
      white += s.At(x, y)[0] == 255;
      black += s.At(x, y)[0] == 0;
    }
  EXPECT_GT(white, 20);
  EXPECT_GT(black, 5);
  // Fast skip types plain text too, even with smoothing on.
  state().Settings.FONTAA = 1;
  state().SkipState = 2;
  // In skip state 2 typing renders a plain glyph even though smoothing is on, so the shared cache
  // has to rasterise something new.
  const int before = SharedGlyphs().RasterisedCount();
  Type("Z");
  EXPECT_GT(SharedGlyphs().RasterisedCount(), before);  // a plain glyph, not the story one
}

// The delay set by a kind 1 wait grows with both the page's character count and the auto level, as
// the four cases show. ClickWait always takes the kind that was passed.
TEST_F(MessageWindowTest, AutoDelayGrowsWithThePage) {
  struct Case {
    int chars, level, expected;
  };
  for (const Case& c : {Case{40, 3, 15}, Case{0, 1, 6}, Case{130, 10, 65}, Case{13, 0, 3}}) {
    state().Text.PageCharCount = c.chars;
    state().AutoLevel = c.level;
    EnterWait(state(), 1);
    EXPECT_EQ(state().AutoDelay, c.expected) << c.chars << " at " << c.level;
    EXPECT_EQ(state().ClickWait, 1);
  }
}

TEST_F(MessageWindowTest, PageWaitsCloseTheBacklogLineAndBlockEndsDoNot) {
  for (uint8_t b : std::string("abc")) AppendBacklog(state(), b);
  EnterWait(state(), 2);
  EXPECT_EQ(state().Text.BacklogCount, 0);
  state().Script.PageFastForward = true;
  EnterWait(state(), 4);
  EXPECT_EQ(state().Text.BacklogCount, 1);
  EXPECT_EQ(BacklogLine(state(), 0), "abc");
  EXPECT_FALSE(state().Script.PageFastForward);
}

// Releasing a kind 1 wait empties the page, while releasing a kind 2 wait keeps what was typed.
TEST_F(MessageWindowTest, ReleasingAPageWaitClearsThePage) {
  ClearPage(state());
  Type(kA);
  EnterWait(state(), 1);
  ReleaseWait(state());
  EXPECT_EQ(state().ClickWait, 0);
  EXPECT_TRUE(state().Text.PageEmpty);
  Type(kA);
  EnterWait(state(), 2);
  ReleaseWait(state());
  EXPECT_FALSE(state().Text.PageEmpty);
}

// With Seen off, MarkRead records nothing and leaves skipping alone. With Seen on, only a line's
// first mark stops skipping, and marking it again does not. Ids 80001 and -1 do not stop skipping,
// while 80000 is recorded.
TEST_F(MessageWindowTest, MarkStopsSkippingOnlyOnTheFirstPassWithSeenOn) {
  state().Settings.Seen = 0;
  state().SkipState = 1;
  MarkRead(state(), 77);
  EXPECT_EQ(state().SkipState, 1);
  EXPECT_FALSE(IsMarkedRead(state(), 77));

  state().Settings.Seen = 1;
  MarkRead(state(), 77);
  EXPECT_EQ(state().SkipState, 0);
  EXPECT_TRUE(IsMarkedRead(state(), 77));
  state().SkipState = 1;
  MarkRead(state(), 77);
  EXPECT_EQ(state().SkipState, 1);

  MarkRead(state(), 80001);
  MarkRead(state(), -1);
  EXPECT_EQ(state().SkipState, 1);
  MarkRead(state(), 80000);
  EXPECT_TRUE(IsMarkedRead(state(), 80000));
}

// Writing one byte into the page and clearing PageEmpty make the page look typed on. Opening the
// hidden window through SetSpeaker must then start a new page.
TEST_F(MessageWindowTest, SpeakerZeroSlotIsThePlayerName) {
  std::memcpy(state().NameSlots[0].data(), "\x83\x8c\x83\x93", 4);  // レン
  state().Text.PageText[0][2] = 0x82;
  state().Text.PageEmpty = false;
  SetSpeaker(state(), "\x81\x90\x82\x4f");
  EXPECT_TRUE(state().Text.WindowVisible);
  EXPECT_TRUE(state().Text.PageEmpty);  // a hidden window opens on a new page
  EXPECT_EQ(state().Text.NamePlateText, "\x83\x8c\x83\x93");
  SetSpeaker(state(), "\x8f\x74");
  EXPECT_EQ(state().Text.NamePlateText, "\x8f\x74");
  ClearPage(state());
  EXPECT_EQ(state().Text.NamePlateText, "");
}

// Rows 0 to 275 of the sheet are white, and a 29 × 29 red square sits at (60, 305). Both the
// window and the screen reading 254 at (100, 500) show that this ClearPage drew the frame, even
// though the window was already marked visible.
TEST_F(MessageWindowTest, AWindowMadeVisibleWithoutAnUpdateGetsItsFrameAtTheNextPage) {
  // A frame sheet: white frame over a full mask, a lit skip button in red.
  Bitmap& parts = state().Layers.PartsSheet;
  parts.Resize(784, 360);
  for (int y = 0; y < 276; ++y)
    for (int x = 0; x < 784; ++x) std::memset(parts.At(x, y), 255, 3);
  for (int y = 305; y < 334; ++y)
    for (int x = 60; x < 89; ++x) parts.At(x, y)[2] = 200;
  Bitmap& plate = state().Text.NamePlateSheet;
  plate.Resize(200, 88);
  for (int y = 0; y < 88; ++y)
    for (int x = 0; x < 200; ++x) std::memset(plate.At(x, y), 255, 3);
  state().Text.WindowVisible = true;  // as the tw_set command does
  ClearPage(state());
  EXPECT_EQ(platform().WindowSurface().At(100, 500)[0], 254);
  EXPECT_EQ(platform().WindowSurface().At(14 + 100, 410 + 20)[0], 254);  // the blank plate
  EXPECT_EQ(state().Layers.ScreenSurface.At(100, 500)[0], 254);
  EXPECT_TRUE(state().Text.FrameCacheValid);
  // The lit skip button replaces its rectangle in the strip.
  state().ButtonStates[0] = 1;
  DrawButtons(state(), 1);
  EXPECT_EQ(platform().WindowSurface().At(7 + 740, 455 + 20)[2], 200);
  EXPECT_EQ(platform().WindowSurface().At(7 + 740, 455 + 20)[0], 0);
  state().ButtonStates[0] = 0;
  DrawButtons(state(), 1);
  EXPECT_EQ(platform().WindowSurface().At(7 + 740, 455 + 20)[0], 254);
}

// Three flat pictures are packed under their names into mg_gra.mbl, and then the index and the
// interface pictures are loaded. Each sheet must decode to exactly its source, and a name missing
// from the archive leaves its sheet empty without stopping the others.
TEST_F(MessageWindowTest, InterfacePicturesComeFromThePictureArchive) {
  test::TempDir dir;
  Bitmap parts(784, 360), plate(200, 88), atcr(176, 48);
  parts.Fill(0x102030);
  plate.Fill(0x405060);
  atcr.Fill(0x708090);
  auto built = BuildArchive({{"parts", EncodePicture(parts)},
                             {"sys_nameplt", EncodePicture(plate)},
                             {"sys_atcr", EncodePicture(atcr)}},
                            ArchiveLayout::General);
  ASSERT_TRUE(built.ok()) << built.error;
  test::WriteBytes(dir / "mg_gra.mbl", built.bytes);
  LoadArchiveIndexes(state(), dir.path().string());
  LoadInterfacePictures(state());
  EXPECT_TRUE(state().Layers.PartsSheet == parts);
  EXPECT_TRUE(state().Text.NamePlateSheet == plate);
  EXPECT_TRUE(state().Text.AutoIndicatorSheet == atcr);
  EXPECT_TRUE(state().Text.ChoiceWindowSheet.Empty());  // "s_win" is not in the archive
}

// Rows 0 to 137 of the frame are 255 and the rows below are 128. The pixel checked combines the
// sepia background with weight 127 and white with weight 128, as the expected expressions show.
TEST_F(MessageWindowTest, TheFrameFollowsTheSepiaPicture) {
  // A white frame at half cover over a plain background.
  Bitmap& parts = state().Layers.PartsSheet;
  parts.Resize(784, 360);
  for (int y = 0; y < 276; ++y)
    for (int x = 0; x < 784; ++x) std::memset(parts.At(x, y), y < 138 ? 255 : 128, 3);
  state().Layers.ComposeSurface.Fill(uint32_t(30) | (60u << 8) | (90u << 16));
  state().Layers.BgSurface = state().Layers.ComposeSurface;
  ClearPage(state());  // shows the window over the colour picture
  ApplySepia(state());
  // Sepia of (blue 90, green 60, red 30): a = 60, blue 15, green 45, red 60.
  const uint8_t* p = state().Layers.ScreenSurface.At(100, 500);
  EXPECT_EQ(p[0], (15 * 127 + 255 * 128) >> 8);
  EXPECT_EQ(p[2], (60 * 127 + 255 * 128) >> 8);
}

// The fade runs on the virtual clock and takes between 300 and 340 ms. Afterwards the screen is
// exactly the composed picture with no window.
TEST_F(MessageWindowTest, HidingFadesToTheBackgroundOnTheFrameClock) {
  ClearPage(state());
  Type(kA);
  const uint32_t start = platform().Ticks();
  HideWindow(state());
  EXPECT_FALSE(state().Text.WindowVisible);
  EXPECT_GE(platform().Ticks() - start, 300u);
  EXPECT_LE(platform().Ticks() - start, 340u);
  EXPECT_TRUE(state().Layers.ScreenSurface == state().Layers.ComposeSurface);
  EXPECT_FALSE(state().TransitionRunning);
  // While skipping there is no fade.
  ClearPage(state());
  state().SkipState = 1;
  const uint32_t again = platform().Ticks();
  HideWindow(state());
  EXPECT_EQ(platform().Ticks(), again);
}

// The count reads the red channel of the window surface over the first text's area.
TEST_F(MessageWindowTest, TitleCardTakesItsTimeAndLeavesTheWindowHidden) {
  const uint32_t start = platform().Ticks();
  ShowTitleCard(state(), "\x91\xe6\x88\xea\x98\x62", "Prologue");  // 第一話
  const uint32_t took = platform().Ticks() - start;
  // 300 ms, two fades of 64 steps of 20 ms, 1500 ms.
  EXPECT_GE(took, 300u + 2 * 1280u + 1500u);
  EXPECT_LE(took, 300u + 2 * 1300u + 1520u);
  EXPECT_FALSE(state().Text.WindowVisible);
  EXPECT_FALSE(state().EffectBusy);
  // White text on the window around the first text's centre line.
  int white = 0;
  for (int x = 200; x < 440; ++x)
    for (int y = 120; y < 192; ++y) white += platform().WindowSurface().At(x, y)[2] == 255;
  EXPECT_GT(white, 100);
}

// Text of 15 characters stands 72 pixels high, 16 to 23 characters 48, and 24 characters 32. The
// scan finds the first and last rows holding a black pixel within x 0 to 639.
TEST_F(MessageWindowTest, TitleCardTextHeightFollowsItsLength) {
  struct Case {
    std::string text;
    int height;
  };
  const Case cases[] = {{std::string(15, 'A'), 72}, {std::string(16, 'A'), 48},
                        {std::string(23, 'A'), 48}, {std::string(24, 'A'), 32}};
  for (const Case& c : cases) {
    platform().WindowSurface().Fill(0xFFFFFF);
    ShowTitleCard(state(), c.text, "");
    // The text stands on a solid black box as high as the text, at y 120.
    int top = -1, bottom = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
      bool black = false;
      for (int x = 0; x < 640 && !black; ++x) black = platform().WindowSurface().At(x, y)[0] == 0;
      if (black && top < 0) top = y;
      if (black) bottom = y;
    }
    EXPECT_EQ(top, 120) << c.text.size();
    EXPECT_EQ(bottom - top + 1, c.height) << c.text.size();
  }
}

// A line holds 59 bytes, and extra bytes are dropped. Lines are 60 bytes apart in the store, so
// one closed line moves the write position to 60. Thirty pairs make 60 bytes: the 30th pair is
// dropped whole rather than keeping its lead byte alone.
TEST(Backlog, KeepsAtMostFiftyNineBytesALine) {
  auto state = std::make_unique<GameState>();
  for (int i = 0; i < 70; ++i) AppendBacklog(*state, uint8_t('a' + i % 26));
  EXPECT_EQ(BacklogLine(*state, 0).size(), 59u);
  CloseBacklogLine(*state);
  EXPECT_EQ(state->Text.BacklogCount, 1);
  EXPECT_EQ(BacklogLine(*state, 0).size(), 59u);
  EXPECT_EQ(state->Text.BacklogWritePos, 60);
  // A double-byte character never loses its second byte: 29 pairs and a pair that does not fit.
  for (int i = 0; i < 30; ++i) {
    AppendBacklog(*state, 0x82);
    AppendBacklog(*state, 0xa0);
  }
  CloseBacklogLine(*state);
  EXPECT_EQ(BacklogLine(*state, 1), Repeat(kA, 29));
  // One ASCII byte first: 29 pairs fill 59 bytes exactly.
  AppendBacklog(*state, 'x');
  for (int i = 0; i < 30; ++i) {
    AppendBacklog(*state, 0x82);
    AppendBacklog(*state, 0xa0);
  }
  CloseBacklogLine(*state);
  EXPECT_EQ(BacklogLine(*state, 2), std::string("x").append(Repeat(kA, 29)));
}

// Lines "0" to "200" are written, so "0" is dropped and 200 lines remain. The write position is
// 200 × 60 = 12000. Index 200 reads back the line not yet closed, which is empty until 'z' is
// appended.
TEST(Backlog, TheTwoHundredAndFirstLineDropsTheOldest) {
  auto state = std::make_unique<GameState>();
  for (int i = 0; i < 201; ++i) {
    for (char c : std::to_string(i)) AppendBacklog(*state, uint8_t(c));
    CloseBacklogLine(*state);
  }
  EXPECT_EQ(state->Text.BacklogCount, 200);
  EXPECT_EQ(BacklogLine(*state, 0), "1");
  EXPECT_EQ(BacklogLine(*state, 199), "200");
  EXPECT_EQ(BacklogLine(*state, 200), "");
  EXPECT_EQ(state->Text.BacklogWritePos, 12000);
  AppendBacklog(*state, 'z');
  EXPECT_EQ(BacklogLine(*state, 200), "z");
}

}  // namespace
}  // namespace hotaru

namespace hotaru {
namespace {

// The screen is filled with blue 0x60, green 0x80 and red 0xA0, and the window surface gets a
// copy, so the glass and the shadow can be checked per channel.
class BacklogViewerTest : public test::EngineTest {
 protected:
  BacklogViewerTest() {
    state().Services.Glyphs = &SharedGlyphs();
    state().Layers.ScreenSurface.Fill(0x6080A0);  // blue 0x60, green 0x80, red 0xA0
    platform().WindowSurface() = state().Layers.ScreenSurface;
  }
  // Each line holds "line " and its number, and is closed on its own.
  void AddLines(int n) {
    for (int i = 0; i < n; ++i) {
      for (char c : "line " + std::to_string(i)) AppendBacklog(state(), uint8_t(c));
      CloseBacklogLine(state());
    }
  }
};

// The panel's origin is (40, 20). Inside it every channel is quartered and blue also gets bit
// 0x80. The shadow halves red at the right and below the panel, but not above its start. Closing
// must restore the screen and the window bit for bit.
TEST_F(BacklogViewerTest, DarkGlassWithADropShadowAndTheScreenBackOnClose) {
  AddLines(1);
  const Bitmap before = state().Layers.ScreenSurface;
  OpenBacklog(state());
  EXPECT_TRUE(state().Text.BacklogOpen);
  const Bitmap& s = state().Layers.ScreenSurface;
  const uint8_t* glass = s.At(40 + 300, 20 + 300);
  EXPECT_EQ(glass[0], (0x60 / 4) | 0x80);
  EXPECT_EQ(glass[1], 0x80 / 4);
  EXPECT_EQ(glass[2], 0xA0 / 4);
  EXPECT_EQ(s.At(40 + 450, 20 + 100)[2], 0xA0 / 2);  // the shadow at the right
  EXPECT_EQ(s.At(40 + 100, 20 + 410)[2], 0xA0 / 2);  // and below
  EXPECT_EQ(s.At(40 + 450, 20 + 10)[2], 0xA0);       // above the shadow's start
  EXPECT_EQ(s.At(40 + 10, 20 + 410)[2], 0xA0);
  EXPECT_TRUE(platform().WindowSurface() == s);
  // The line is written at the top left in white.
  int white = 0;
  for (int y = 24; y < 42; ++y)
    for (int x = 44; x < 120; ++x) white += s.At(x, y)[1] > 200;
  EXPECT_GT(white, 10);
  CloseBacklog(state());
  EXPECT_FALSE(state().Text.BacklogOpen);
  EXPECT_TRUE(state().Layers.ScreenSurface == before);
  EXPECT_TRUE(platform().WindowSurface() == before);
}

// With 10 lines there is nothing older to show, so the up arrow does nothing. With 200 lines each
// click scrolls by 4, and 44 clicks reach the cap of 176. The down arrow and ScrollBacklog(-1)
// each step back by 4, and the scroll stops at 0.
TEST_F(BacklogViewerTest, ScrollingStopsAtTheOldestPage) {
  AddLines(10);
  OpenBacklog(state());
  BacklogClick(state(), 460, 30);  // up arrow: nothing older to show
  EXPECT_EQ(state().Text.BacklogScroll, 0);
  CloseBacklog(state());

  AddLines(190);
  ASSERT_EQ(state().Text.BacklogCount, 200);
  OpenBacklog(state());
  for (int i = 0; i < 44; ++i) BacklogClick(state(), 460, 30);
  EXPECT_EQ(state().Text.BacklogScroll, 176);
  BacklogClick(state(), 460, 30);
  EXPECT_EQ(state().Text.BacklogScroll, 176);
  BacklogClick(state(), 460, 400);  // down arrow
  EXPECT_EQ(state().Text.BacklogScroll, 172);
  ScrollBacklog(state(), -1);
  EXPECT_EQ(state().Text.BacklogScroll, 168);
  BacklogClick(state(), 200, 200);  // elsewhere: only redraws
  EXPECT_EQ(state().Text.BacklogScroll, 168);
  for (int i = 0; i < 50; ++i) ScrollBacklog(state(), -1);
  EXPECT_EQ(state().Text.BacklogScroll, 0);
}

}  // namespace
}  // namespace hotaru

namespace hotaru {
namespace {

// Any bytes, positions and states a damaged script or save file can produce: nothing is
// written outside the page, the backlog or the surfaces.
TEST_F(MessageWindowTest, ArbitraryTextAndPositionsStayInBounds) {
  // A fixed-seed linear congruential generator makes every run replay the same 3000 steps. next(n)
  // takes the higher bits before reducing mod n.
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int i = 0; i < 3000; ++i) {
    TextState& text = state().Text;
    // There are twelve choices, so 10 and 11 both fall to the default and put one or two random
    // bytes as a character.
    switch (next(12)) {
      case 0: ClearPage(state()); break;
      case 1: text.NovelLayout = next(4) == 0; break;
      case 2: text.LargeFont = next(2) == 0; break;
      case 3: text.TextColour = int(next(2000)) - 1000; break;
      case 4: text.TextCursor = {int(next(60)) - 5, int(next(140)) - 10}; break;
      case 5: RedrawPageText(state()); break;
      case 6: AppendBacklog(state(), uint8_t(next(256))); break;
      case 7: CloseBacklogLine(state()); break;
      // This sets backlog position and count values that may be negative or past the store, and
      // then appends through them.
      case 8:
        // A save file with nonsense in it.
        text.BacklogWritePos = int(next(30000)) - 1000;
        text.BacklogCount = int(next(400)) - 100;
        AppendBacklog(state(), 'x');
        break;
      case 9: state().Settings.FONTAA = int(next(2)); break;
      default: {
        char bytes[2] = {char(next(256)), char(next(256))};
        PutChar(state(), std::string_view(bytes, 1 + next(2)));
      }
    }
    // The count must stay within 0 to kBacklogLines after every step, whatever the step did.
    ASSERT_GE(text.BacklogCount, 0);
    ASSERT_LE(text.BacklogCount, kBacklogLines);
  }
}

}  // namespace
}  // namespace hotaru
