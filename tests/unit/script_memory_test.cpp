/*
 * Tests how scripts are looked up in the archives, copied into the fixed-size buffers of
 * ScriptState, and scanned at run time. A lookup prefers Data2 over Data and ignores case. A main
 * load resets position and run state, an aux load fills a separate buffer, and other modes only
 * report existence. Each scan is bounded by ScriptLength and the buffer size. CallScript,
 * ReturnToCaller and ChainScript move between scripts through a call stack whose depth is kept in
 * ScriptState.
 */
#include "script/script_memory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "resources/archive.h"
#include "resources/archive_format.h"
#include "shell/game_state.h"
#include "support/test_support.h"

namespace hotaru {
namespace {

// Script bytes from lines: each line NUL-ended.
Bytes Lines(const std::vector<std::string>& lines) {
  Bytes out;
  for (const auto& line : lines) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back(0);
  }
  return out;
}

// Views the main buffer up to ScriptLength as a string; embedded NULs are kept because the length
// is explicit.
std::string Text(const ScriptState& s) {
  return std::string(reinterpret_cast<const char*>(s.ScriptBuffer.data()), size_t(s.ScriptLength));
}

// Each test gets a fresh GameState on the heap and a temporary folder for archives. owner must
// stay declared before state and script, because they bind to it during construction.
class ScriptMemoryTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameState> owner = std::make_unique<GameState>();
  GameState& state = *owner;
  ScriptState& script = state.Script;
  test::TempDir dir;

  // Builds an archive in the script layout from name and content pairs and writes it under the
  // file name used for that archive kind. Its index is then installed in state, replacing any
  // earlier one of that kind. The ASSERT only returns from this helper, so the test goes on after
  // a failed build.
  void Archive(hotaru::Archive which, const std::vector<ArchiveSourceEntry>& entries) {
    auto built = BuildArchive(entries, ArchiveLayout::Script);
    ASSERT_TRUE(built.ok()) << built.error;
    const std::string path = dir / ArchiveFileName(which);
    test::WriteBytes(path, built.bytes);
    state.Archives[which] = ReadArchiveIndex(path, true);
  }

  // Installs the lines straight into the main buffer under the name 'test', with no archive
  // involved.
  void Load(const std::vector<std::string>& lines) {
    InstallScript(state, "test", Lines(lines), kLoadMain);
  }
};

// Both archives hold MAIN, and the Data2 copy ('new') is the one loaded. A main load also clears
// leftover pending text and its position, and zeroes the BacktoPosition variable. It then starts
// at position 0 and asks for a next line.
TEST_F(ScriptMemoryTest, FindScriptPrefersData2AndIgnoresCase) {
  Archive(Archive::Data, {{"MAIN", Lines({"old"})}, {"OTHER", Lines({"x"})}});
  Archive(Archive::Data2, {{"MAIN", Lines({"new"})}});
  script.PendingText = "left over";
  script.PendingPos = 3;
  state.Vars.S(BacktoPosition) = 77;
  ASSERT_TRUE(FindScript(state, "main", kLoadMain));
  EXPECT_EQ(Text(script), std::string("new\0", 4));
  EXPECT_EQ(script.CurrentScriptName, "main");
  // The length counts the final NUL: 'new' plus its NUL is 4.
  EXPECT_EQ(script.ScriptLength, 4);
  EXPECT_EQ(script.ScriptPos, 0);
  EXPECT_TRUE(script.NeedNextLine);
  EXPECT_TRUE(script.ScriptRunning);
  EXPECT_TRUE(script.PendingText.empty());
  EXPECT_EQ(script.PendingPos, 0u);
  EXPECT_EQ(state.Vars.S(BacktoPosition), 0);

  // The aux load finds OTHER despite the case difference. 'x' and its NUL make length 2.
  ASSERT_TRUE(FindScript(state, "Other", kLoadAux));
  EXPECT_EQ(script.AuxScriptLength, 2);
  EXPECT_EQ(script.AuxScriptBuffer[0], 'x');
  EXPECT_EQ(script.CurrentScriptName, "main");  // mode 2 leaves the main script alone
}

// A failed lookup in any mode returns false and leaves the loaded script, its position and its
// length untouched.
TEST_F(ScriptMemoryTest, MissingScriptChangesNothing) {
  Archive(Archive::Data, {{"MAIN", Lines({"a"})}});
  ASSERT_TRUE(FindScript(state, "main", kLoadMain));
  script.ScriptPos = 1;
  EXPECT_FALSE(FindScript(state, "nothere", kLoadMain));
  EXPECT_FALSE(FindScript(state, "nothere", kLoadAux));
  EXPECT_FALSE(FindScript(state, "nothere", 0));
  EXPECT_EQ(script.CurrentScriptName, "main");
  EXPECT_EQ(script.ScriptPos, 1);
  EXPECT_EQ(script.ScriptLength, 2);
}

// Modes 0 and 3 only report existence: nothing is loaded, the length stays 0, and nothing is set
// running.
TEST_F(ScriptMemoryTest, OtherModesOnlyTellWhetherTheScriptExists) {
  Archive(Archive::Data, {{"MAIN", Lines({"a"})}});
  EXPECT_TRUE(FindScript(state, "MAIN", 0));
  EXPECT_TRUE(FindScript(state, "main", 3));
  EXPECT_EQ(script.ScriptLength, 0);
  EXPECT_FALSE(script.ScriptRunning);
}

// An empty entry gives a zero-length script. Its first buffer byte is cleared, so no line of the
// previous script can be read, and label and line scans find nothing.
TEST_F(ScriptMemoryTest, ZeroLengthScriptHasNoLines) {
  Archive(Archive::Data, {{"EMPTY", {}}});
  Load({"previous"});
  ASSERT_TRUE(FindScript(state, "empty", kLoadMain));
  EXPECT_EQ(script.ScriptLength, 0);
  EXPECT_EQ(script.ScriptBuffer[0], 0);  // nothing of the previous script survives
  EXPECT_EQ(FindLabel(state, ""), -1);
  EXPECT_EQ(FindLineStarting(state, 0, 0), kNoLine);
}

// Lines longer than kMaxLineLength are cut at install. Worked example: the 300 'a's keep 255. The
// 254 'b's plus the two-byte character would need 256 bytes, so the character and the 'cc' after
// it are dropped, leaving 254. The 255 'd's fit exactly.
TEST_F(ScriptMemoryTest, LongLinesAreCutAtLoadOnACharacterBoundary) {
  const std::string plain(300, 'a');
  const std::string wide = std::string(254, 'b') + "\x82\xa0" + "cc";  // あ straddles byte 255
  Load({plain, "short", wide, std::string(255, 'd')});
  const std::string expected = std::string(255, 'a') + '\0' + "short" + '\0' +
                               std::string(254, 'b') + '\0' + std::string(255, 'd') + '\0';
  EXPECT_EQ(Text(script), expected);
  // Walks the buffer and checks that no stretch between NULs is longer than kMaxLineLength.
  for (int32_t p = 0, start = 0; p < script.ScriptLength; ++p) {
    if (script.ScriptBuffer[size_t(p)] == 0) {
      EXPECT_LE(p - start, kMaxLineLength);
      start = p + 1;
    }
  }
}

TEST_F(ScriptMemoryTest, LastLineGetsItsNul) {
  const Bytes entry = {'a', 0, 'b', 'c'};
  InstallScript(state, "t", entry, kLoadMain);
  EXPECT_EQ(Text(script), std::string("a\0bc\0", 5));

  // With an entry that already fills the whole buffer and has no NUL, the last byte gives way to
  // the NUL, so the length stays at the buffer size.
  Bytes full(kScriptBufferSize, 'x');
  for (size_t i = 100; i < full.size(); i += 100) full[i] = 0;
  InstallScript(state, "t", full, kLoadMain);
  EXPECT_EQ(script.ScriptLength, kScriptBufferSize);
  EXPECT_EQ(script.ScriptBuffer.back(), 0);
  // A two-byte character that the NUL would split is dropped whole.
  full[full.size() - 2] = 0x82;
  full[full.size() - 1] = 0xa0;
  InstallScript(state, "t", full, kLoadMain);
  EXPECT_EQ(script.ScriptLength, kScriptBufferSize - 1);
  EXPECT_EQ(script.ScriptBuffer[size_t(kScriptBufferSize - 2)], 0);
}

// FindLabel returns the position just after the label line's NUL, the start of the next line.
// Worked example: 'text' with its NUL is 5 bytes and ':A' with its NUL 3, so A gives 8. 'after A'
// adds 8 and ':AB' 4, so AB gives 20. The whole name must match, including its case.
TEST_F(ScriptMemoryTest, LabelLookupIncludesTheNul) {
  Load({"text", ":A", "after A", ":AB", "after AB"});
  const int32_t afterA = int32_t(std::strlen("text") + 1 + 3);
  EXPECT_EQ(FindLabel(state, "A"), afterA);
  EXPECT_EQ(FindLabel(state, "AB"), afterA + 8 + 4);
  EXPECT_EQ(FindLabel(state, "B"), -1);
  EXPECT_EQ(FindLabel(state, "a"), -1);  // case matters
  EXPECT_EQ(FindLabel(state, "ABC"), -1);
}

// ':B' followed by a NUL counts anywhere, not only at a line start. So the text line comes first,
// and the result is 10 ('he said:B' is 9 bytes plus its NUL), the start of 'middle'.
TEST_F(ScriptMemoryTest, AColonInsideATextLineCountsAsTheLabel) {
  Load({"he said:B", "middle", ":B", "end"});
  EXPECT_EQ(FindLabel(state, "B"), 10);
}

// A missing label leaves the position and NeedNextLine as they were. A found one moves to 10,
// which is 4 plus ':here' and its NUL, and asks for the next line.
TEST_F(ScriptMemoryTest, GotoLabelJumpsOrLeavesEverything) {
  Load({"one", ":here", "two"});
  script.ScriptPos = 4;
  script.NeedNextLine = false;
  EXPECT_FALSE(GotoLabel(state, "there"));
  EXPECT_EQ(script.ScriptPos, 4);
  EXPECT_FALSE(script.NeedNextLine);
  EXPECT_TRUE(GotoLabel(state, "here"));
  EXPECT_EQ(script.ScriptPos, 10);
  EXPECT_TRUE(script.NeedNextLine);
}

TEST_F(ScriptMemoryTest, BlockScans) {
  // Lines begin at 0, 2, 14, 22, 31 and 39.
  Load({"{", "{:outer(V1)", "{:inner", "x}:inner", "}:outer", "}"});
  // FindLineStarting returns the first line start at or after from whose first byte matches. From
  // 1 the next line start is 2.
  EXPECT_EQ(FindLineStarting(state, 0, '{'), 0);
  EXPECT_EQ(FindLineStarting(state, 1, '{'), 2);
  EXPECT_EQ(FindLineStarting(state, 1, '}'), 31);  // "x}..." does not begin with "}"
  EXPECT_EQ(FindLineStarting(state, 0, 'Q'), kNoLine);
  // The result is the position of the '}' itself, one past the line start at 22.
  EXPECT_EQ(FindNamedBlockEnd(state, 0, "inner"), 23);  // anywhere, not only at a line start
  EXPECT_EQ(FindNamedBlockEnd(state, 0, "outer(V1)"), 31);
  EXPECT_EQ(FindNamedBlockEnd(state, 0, "out"), kNoBlock);  // the NUL must follow the name
  // From 32 the search begins past the '}' of '}:outer' at 31, so nothing is found.
  EXPECT_EQ(FindNamedBlockEnd(state, 32, "outer"), kNoBlock);
  EXPECT_EQ(FindNamedBlockHead(state, 0, "out"), 2);  // a prefix is enough
  EXPECT_EQ(FindNamedBlockHead(state, 3, "inner"), 14);
  EXPECT_EQ(FindNamedBlockHead(state, 15, "inner"), kNoBlock);
  // When the byte is not found, FindByte returns from unchanged instead of a marker.
  EXPECT_EQ(FindByte(state, 0, '{'), 2);  // strictly after from
  EXPECT_EQ(FindByte(state, 30, 'Q'), 30);
}

TEST_F(ScriptMemoryTest, ScansStopAtTheLength) {
  Load({"ab", ":L"});
  // Bytes beyond the length (left by nobody, but a scan must not see them).
  const char junk[] = "\0}:blk\0{:blk\0:M\0";
  std::memcpy(script.ScriptBuffer.data() + script.ScriptLength, junk, sizeof junk);
  EXPECT_EQ(FindLabel(state, "M"), -1);
  EXPECT_EQ(FindNamedBlockEnd(state, 0, "blk"), kNoBlock);
  EXPECT_EQ(FindNamedBlockHead(state, 0, "blk"), kNoBlock);
  EXPECT_EQ(FindLineStarting(state, 0, '}'), kNoLine);
  EXPECT_EQ(FindByte(state, 0, '{'), 0);
  // A label cut by the end of the script is not found.
  script.ScriptLength = 5;  // "ab\0:L" without its NUL
  EXPECT_EQ(FindLabel(state, "L"), -1);
  // Positions outside the buffer are safe.
  EXPECT_EQ(FindLineStarting(state, -5, 'a'), 0);
  EXPECT_EQ(FindLineStarting(state, kScriptBufferSize + 9, 'a'), kNoLine);
  EXPECT_EQ(FindNamedBlockHead(state, kScriptBufferSize, "x"), kNoBlock);
  EXPECT_EQ(FindByte(state, INT32_MAX, 'a'), INT32_MAX);
  // A length that does not fit the buffer (restored from elsewhere) is held to the buffer.
  script.ScriptLength = kScriptBufferSize + 100;
  EXPECT_EQ(FindLabel(state, "nothere"), -1);
  EXPECT_EQ(FindLineStarting(state, 0, 'Q'), kNoLine);
  EXPECT_EQ(FindByte(state, 0, 'Q'), 0);
}

// ParseScriptTarget splits at the first colon, and a blank ends both the name and the label. A
// blank before any colon ends the name and leaves the label empty. A '$' name is returned as
// written, for the caller to resolve.
TEST_F(ScriptMemoryTest, ParsesScriptTargets) {
  struct Case {
    const char* argument;
    const char* name;
    const char* label;
  } cases[] = {{"sub", "sub", ""},           {"sub:lab", "sub", "lab"},
               {"sub:lab rest", "sub", "lab"}, {"sub rest:x", "sub", ""},
               {"$3", "$3", ""},              {"", "", ""}};
  for (const auto& c : cases) {
    auto t = ParseScriptTarget(c.argument);
    EXPECT_EQ(t.name, c.name) << c.argument;
    EXPECT_EQ(t.label, c.label) << c.argument;
  }
  // 98 'n's and the colon use 99 bytes, so only the label's first byte fits within the 100 read.
  const std::string longArg = std::string(98, 'n') + ":label";
  EXPECT_EQ(ParseScriptTarget(longArg).label, "l");  // at most 100 bytes are read
}

// MAIN is loaded, and its position is set as if its call line had just run. SUB holds label two,
// EMPTY has zero length, and PLAYER is reached through a name slot.
class CallTest : public ScriptMemoryTest {
 protected:
  void SetUp() override {
    Archive(Archive::Data, {{"MAIN", Lines({"*call sub:two", "back here"})},
                            {"SUB", Lines({"one", ":two", "three"})},
                            {"EMPTY", {}},
                            {"PLAYER", Lines({"p"})}});
    ASSERT_TRUE(FindScript(state, "main", kLoadMain));
    // '*call sub:two' is 13 bytes, so with its NUL the next line starts at 14.
    script.ScriptPos = 14;  // after the call line
  }
};

TEST_F(CallTest, CallEntersTheScriptAtTheLabelAndEndReturns) {
  state.ClickWait = 2;
  script.CharDelay = 0;
  state.Text.TextCursor = {3, 4};
  ASSERT_TRUE(CallScript(state, "sub:two"));
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.CallDepth, 1);
  EXPECT_EQ(script.CallStack[0].Name, "main");
  EXPECT_EQ(script.CallStack[0].Position, 14);
  EXPECT_EQ(script.ScriptPos, 9);  // after ":two"
  EXPECT_EQ(state.ClickWait, 0);
  EXPECT_EQ(script.CharDelay, 1);
  EXPECT_EQ(state.Text.TextCursor.Line, 0);

  ASSERT_TRUE(ReturnToCaller(state));
  EXPECT_EQ(script.CurrentScriptName, "main");
  EXPECT_EQ(script.CallDepth, 0);
  EXPECT_EQ(script.ScriptPos, 14);
  EXPECT_TRUE(script.NeedNextLine);
  EXPECT_EQ(Text(script).substr(0, 5), "*call");
}

// With no caller, ReturnToCaller returns false and changes nothing, not even NeedNextLine.
TEST_F(CallTest, EndWithAnEmptyStackDoesNothing) {
  script.NeedNextLine = false;
  EXPECT_FALSE(ReturnToCaller(state));
  EXPECT_EQ(script.ScriptPos, 14);
  EXPECT_FALSE(script.NeedNextLine);
  EXPECT_EQ(script.CurrentScriptName, "main");
}

// A failed call pushes nothing and keeps the caller loaded at 14, so execution goes on after the
// call line.
TEST_F(CallTest, CallOfAMissingScriptGoesOnAfterTheCallLine) {
  EXPECT_FALSE(CallScript(state, "nothere:two"));
  EXPECT_EQ(script.CallDepth, 0);
  EXPECT_EQ(script.CurrentScriptName, "main");
  EXPECT_EQ(script.ScriptPos, 14);
  EXPECT_EQ(Text(script).substr(0, 5), "*call");
}

// The empty callee still counts as a call. Its position is not before its length, so the executor
// treats it as ended and the return can follow.
TEST_F(CallTest, CallOfAnEmptyScriptReturnsAtOnce) {
  ASSERT_TRUE(CallScript(state, "empty"));
  EXPECT_EQ(script.ScriptLength, 0);
  EXPECT_GE(script.ScriptPos, script.ScriptLength);  // the executor finds it ended
  ASSERT_TRUE(ReturnToCaller(state));
  EXPECT_EQ(script.ScriptPos, 14);
}

// '$n' takes the script name from name slot n.
TEST_F(CallTest, CallThroughANameSlot) {
  std::strcpy(state.NameSlots[2].data(), "player");
  std::strcpy(state.NameSlots[0].data(), "sub");
  ASSERT_TRUE(CallScript(state, "$2"));
  EXPECT_EQ(script.CurrentScriptName, "player");
  ASSERT_TRUE(CallScript(state, "$x"));  // not a digit: slot 0
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.CallDepth, 2);
}

// After kCallStackSlots calls the depth is 9. The next call is refused without loading or moving
// anything, WriteReturnSlot is refused too, and the same number of returns climbs back to main.
TEST_F(CallTest, TheTenthCallIsRefused) {
  for (int k = 0; k < kCallStackSlots; ++k) ASSERT_TRUE(CallScript(state, "sub")) << k;
  EXPECT_EQ(script.CallDepth, 9);
  script.ScriptPos = 5;
  EXPECT_FALSE(CallScript(state, "player"));
  EXPECT_EQ(script.CallDepth, 9);
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.ScriptPos, 5);
  EXPECT_FALSE(WriteReturnSlot(state));
  for (int k = 0; k < kCallStackSlots; ++k) ASSERT_TRUE(ReturnToCaller(state));
  EXPECT_EQ(script.CurrentScriptName, "main");
  EXPECT_FALSE(ReturnToCaller(state));
}

// A chain empties the call stack, clears the click wait and starts the target at 0, or at its
// label. Text after a blank in the argument is ignored, and afterwards there is no caller to
// return to.
TEST_F(CallTest, ChainEmptiesTheStack) {
  ASSERT_TRUE(CallScript(state, "sub"));
  state.ClickWait = 1;
  ASSERT_TRUE(ChainScript(state, "main"));
  EXPECT_EQ(script.CallDepth, 0);
  EXPECT_EQ(script.ScriptPos, 0);
  EXPECT_EQ(state.ClickWait, 0);
  ASSERT_TRUE(ChainScript(state, "sub:two rest"));
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.ScriptPos, 9);
  EXPECT_FALSE(ReturnToCaller(state));
}

// A chain to a missing script keeps the stack depth, the current script and its position.
TEST_F(CallTest, ChainToAMissingScriptChangesNothing) {
  ASSERT_TRUE(CallScript(state, "sub"));
  script.ScriptPos = 4;
  EXPECT_FALSE(ChainScript(state, "nothere"));
  EXPECT_EQ(script.CallDepth, 1);
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.ScriptPos, 4);
}

// A missing label is not a failure: the script is entered at position 0.
TEST_F(CallTest, AMissingLabelLeavesTheScriptAtItsStart) {
  ASSERT_TRUE(CallScript(state, "sub:nolabel"));
  EXPECT_EQ(script.CurrentScriptName, "sub");
  EXPECT_EQ(script.ScriptPos, 0);
}

// Random scripts and random scan arguments: every scan stays inside the script.
TEST_F(ScriptMemoryTest, ScansSurviveRandomScripts) {
  // A fixed seed makes the 300 rounds repeat exactly.
  std::mt19937 rng(3);
  // The alphabet holds the bytes the scans react to, including a NUL and a lone Shift-JIS lead
  // byte. Taking sizeof minus 1 leaves out the literal's own terminator.
  static const char kChars[] = "{}:()abAB\0\x81";
  for (int round = 0; round < 300; ++round) {
    Bytes entry(rng() % 600);
    for (auto& b : entry) b = uint8_t(kChars[rng() % (sizeof kChars - 1)]);
    InstallScript(state, "r", entry, kLoadMain);
    const int32_t length = script.ScriptLength;
    for (int k = 0; k < 20; ++k) {
      // from runs from -50 to 649, so positions before the script and past its end are both tried.
      const int32_t from = int32_t(rng() % 700) - 50;
      // Names are 0 to 2 copies of one of the first nine characters, so empty names and names made
      // of ':' or brackets occur.
      const std::string name(size_t(rng() % 3), kChars[rng() % 9]);
      const int32_t line = FindLineStarting(state, from, uint8_t(kChars[rng() % 4]));
      EXPECT_TRUE(line == kNoLine || (line >= 0 && line < length));
      const int32_t end = FindNamedBlockEnd(state, from, name);
      EXPECT_TRUE(end == kNoBlock || (end >= 0 && end < length));
      const int32_t head = FindNamedBlockHead(state, from, name);
      EXPECT_TRUE(head == kNoBlock || (head >= 0 && head < length));
      const int32_t label = FindLabel(state, name);
      // A found label lies just after a NUL, so it is above 0 and at most the length.
      EXPECT_TRUE(label == -1 || (label > 0 && label <= length));
      const int32_t byte = FindByte(state, from, '}');
      // FindByte gives from itself when nothing is found, and otherwise a position after from
      // inside the script.
      EXPECT_TRUE(byte == from || (byte > from && byte < length));
    }
  }
}

}  // namespace
}  // namespace hotaru
