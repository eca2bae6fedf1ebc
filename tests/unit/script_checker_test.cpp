/*
 * Tests three parts of the script tooling: the command-keyword matcher, the source checker, and
 * the compiler that turns UTF-8 source into NUL-ended Shift-JIS lines and back. Checker tests go
 * through the Check helper, which formats each problem as name:line: message so whole expected
 * lists can be compared in reporting order. Compiler tests trace round trips and show which bytes
 * survive compiling: CR, NUL and the byte-order mark. They also show how source line numbering is
 * kept.
 */
#include "script/script_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/command_table.h"
#include "script/script_compiler.h"

namespace hotaru {
namespace {

// Matching is by prefix over the keyword table, and the first keyword that fits wins. So 'endroll'
// yields 'end', 'voice2 a' yields 'voice', and 'obj_move 1' yields 'obj_'. Some keywords need what
// follows them: 'gra' alone matches nothing though 'gra A01' does, and 'seloo x' fits no keyword
// although 'seloop' exists. Matching is case sensitive, and an empty text matches nothing.
TEST(CommandTable, FirstPrefixWinsAndBlanksMatter) {
  struct Case {
    const char* text;
    const char* keyword;  // nullptr: no command
  } cases[] = {
      {"gra A01", "gra"},        {"gra", nullptr},          {"grb X", "grb"},
      {"end", "end"},            {"endroll", "end"},        {"exitgame", "exitgame"},
      {"exit", "exit"},          {"se boom", "se"},         {"seloop rain", "seloop"},
      {"seoff", "seoff"},        {"seloo x", nullptr},      {"select", "select"},
      {"voice2 a", "voice"},     {"obj_move 1", "obj_"},    {"call sub", "call"},
      {"calc V001=1", "calc"},   {"Gra A01", nullptr},      {"", nullptr},
      {"if (V001=1) x", "if"},   {"kaisou", "kaisou"},      {"scroll a,1", "scroll"},
  };
  for (const auto& c : cases) {
    // MatchCommand returns an index into kCommandKeywords, or -1 when no keyword fits.
    const int k = MatchCommand(c.text);
    if (!c.keyword) {
      EXPECT_EQ(k, -1) << c.text;
    } else {
      // ASSERT rather than EXPECT, so a -1 never reaches the table index below; a failure here
      // ends the whole test, not just this case.
      ASSERT_GE(k, 0) << c.text;
      EXPECT_EQ(kCommandKeywords[size_t(k)].word, c.keyword) << c.text;
    }
  }
  // The named command constants must agree with the table positions the matcher returns, and the
  // index of 'kaisou' is pinned as well.
  EXPECT_EQ(MatchCommand("go x"), kCmdGo);
  EXPECT_EQ(MatchCommand("chain x"), kCmdChain);
  EXPECT_EQ(MatchCommand("if (1=1) x"), kCmdIf);
  EXPECT_EQ(MatchCommand("call x"), kCmdCall);
  EXPECT_EQ(MatchCommand("end"), kCmdEnd);
  EXPECT_EQ(MatchCommand("kaisou"), 56);
  EXPECT_EQ(CommandArgumentOffset(kCmdGo), 4u);    // "*go "
  EXPECT_EQ(CommandArgumentOffset(4), 5u);         // "*clrb", the separator is the argument's
}

// Runs the checker over all files and renders each problem as the script name, source line and
// message. p.file indexes the input vector, so problems can come from any of the files given.
std::vector<std::string> Check(const std::vector<ScriptSourceFile>& files) {
  std::vector<std::string> out;
  for (const auto& p : CheckScriptSources(files)) {
    out.push_back(files[p.file].scriptName + ":" + std::to_string(p.line) + ": " + p.message);
  }
  return out;
}

// Every construct here must pass. A jump after an if may omit '*go' or be an assignment. A call
// into a script not in the set, or through a name slot like '$1', is not checked. A label in
// another given file is found, and plain and named blocks may nest when each is closed.
TEST(ScriptCheck, CleanScriptHasNoProblems) {
  const std::string source =
      "; コメント\n"
      ":start\n"
      ">ほたる\n"
      "「こんにちは」\n"
      "\\\n"
      "*if (V001=1) *go start\n"
      "*if (V001=2) start\n"
      "*if (V001=3) !V001=0\n"
      "*call other:entry\n"
      "*call unknown:whatever\n"
      "*call $1\n"
      "*chain main:start\n"
      "{:blk(V001=1)\n"
      "{\n"
      "}\n"
      "}:blk\n"
      "*end\n";
  // The second file supplies the label that main's call to other:entry needs.
  EXPECT_EQ(Check({{"main", source}, {"other", ":entry\n*end\n"}}),
            std::vector<std::string>{});
}

TEST(ScriptCheck, FindsEachKindOfError) {
  const std::string source =
      ":start\n"                                  // 1
      "*gra A01\n"                                // 2
      "*bogus 1\n"                                // 3
      "@Gra A01\n"                                // 4 (keywords are lower case)
      "*go nowhere\n"                             // 5
      "*if (V001=1) missing\n"                    // 6
      "*if (V001=1) *frob\n"                      // 7
      "*call other:absent\n"                      // 8
      "*chain main:gone rest\n"                   // 9
      "絵文字😀です\n"                            // 10
      + std::string(256, 'a') + "\n"              // 11
      + "{:open\n"                                // 12
      "{\n"                                       // 13
      ":start\n"                                  // 14
      "*if (V001=1 start\n";                      // 15
  const std::vector<std::string> expected = {
      "main:3: unknown command 'bogus'",
      "main:4: unknown command 'Gra'",
      "main:5: label 'nowhere' does not exist",
      "main:6: label 'missing' does not exist",
      "main:7: unknown command 'frob'",
      "main:8: label 'absent' in other does not exist",
      "main:9: label 'gone' in main does not exist",
      "main:10: U+1F600 '😀' has no Shift-JIS form",
      "main:11: line is 256 bytes in Shift-JIS (at most 255)",
      "main:12: block '{:open' has no end",
      "main:13: block '{' has no end",
      "main:14: label 'start' is already on line 1; jumps go there",
      "main:15: expression '1START': 'S' at column 2 makes it 0",
      "main:15: if: the condition has no ')'",
  };
  EXPECT_EQ(Check({{"main", source}, {"other", ":entry\n"}}), expected);
}

// Checks assignments and conditions. Names are raised to upper case and blanks removed before
// checking, so 'v001 = 1' is fine, but 'X002' and 'V01' name no variable. A condition part without
// a comparison is always false. The first character an expression cannot use makes its value 0 and
// is reported with its 1-based column.
TEST(ScriptCheck, FindsExpressionErrors) {
  const std::string source =
      ":l\n"
      "!v001 = 1 ; x002=3\n"                // 2: lower case and blanks are fine
      "*calc V01=2;V003=v001\n"             // 3
      "*if (F001) l\n"                      // 4
      "*if (V001=1&V002) l\n"               // 5
      "*if (V001&V002=1) l\n"               // 6
      "*if (V001=1) !V001=1 2\n"            // 7 (blanks are removed: 12)
      "*if (V001=1) *calc V001=(1)\n"       // 8
      "値は[?V001 * 2]です。[?V001*2]\n"     // 9
      "!V001=R10+G1-T0001_&S999;E100=1\n";  // 10: fine
  const std::vector<std::string> expected = {
      "s:2: 'X002=3' assigns to no variable",
      "s:3: 'V01=2' assigns to no variable",
      "s:4: condition 'F001' has a part without a comparison: always false",
      "s:5: condition 'V001=1&V002' has a part without a comparison: always false",
      "s:6: condition 'V001&V002=1': '&' is no comparison: always false",
      "s:6: condition 'V001&V002=1' has a part without a comparison: always false",
      "s:8: expression '(1)': '(' at column 1 makes it 0",
      "s:9: expression 'V001 * 2': ' ' at column 5 makes it 0",
  };
  EXPECT_EQ(Check({{"s", source}}), expected);
}

TEST(ScriptCheck, LongLinesCountShiftJisBytes) {
  // 128 two-byte characters are 384 bytes of UTF-8 but 256 of Shift-JIS; 127 fit.
  std::string fits, over;
  // Each 'あ' is three UTF-8 bytes but two in Shift-JIS, and the checker measures the converted
  // line. So 127 of them plus 'a' make 255 bytes, which still fits, while 128 make 256.
  for (int k = 0; k < 127; ++k) fits += "あ";
  over = fits + "あ";
  EXPECT_EQ(Check({{"s", fits + "a\n"}}), std::vector<std::string>{});
  EXPECT_EQ(Check({{"s", over + "\n"}}),
            std::vector<std::string>{"s:1: line is 256 bytes in Shift-JIS (at most 255)"});
}

TEST(ScriptCheck, WarnsOfAColonThatTakesALabelsJumps) {
  const std::string source = "*go B\n"
                             "彼は言った:B\n"
                             ":B\n";
  EXPECT_EQ(Check({{"s", source}}),
            std::vector<std::string>{
                "s:2: this line ends with ':B' and takes the jumps to the label on line 3"});
}

TEST(ScriptCompiler, RoundTripsJapaneseText) {
  const std::string source = "; 序章\n:start\n>＄０\n「ほたるの光、窓の雪」\n\n\\\n*gra A01\n";
  const CompiledScript compiled = CompileScriptSource(source);
  ASSERT_TRUE(compiled.ok());
  const std::string expectedStart = "; \x8f\x98\x8f\xcd";  // 序章
  ASSERT_GE(compiled.bytes.size(), expectedStart.size());
  EXPECT_EQ(std::string(compiled.bytes.begin(), compiled.bytes.begin() + 6), expectedStart);
  // Seven source lines, the empty one included, give exactly seven NULs, so no line is merged or
  // dropped.
  EXPECT_EQ(std::count(compiled.bytes.begin(), compiled.bytes.end(), 0), 7);
  EXPECT_EQ(DecompileScript(compiled.bytes), source);
  // Windows line ends and a byte-order mark are accepted.
  EXPECT_EQ(CompileScriptSource("\xEF\xBB\xBF" "a\r\nb\r\n").bytes, (Bytes{'a', 0, 'b', 0}));
}

TEST(ScriptCompiler, DecompilingThenCompilingGivesBackTheSameBytes) {
  // Lines that end with one or more CR bytes: compiling drops one CR before each line end.
  for (const char* source : {"a\r\r", "a\r\r\n\r\n\r\r\r\nb", "\r", "x\ry\r\r\n"}) {
    const CompiledScript compiled = CompileScriptSource(source);
    ASSERT_TRUE(compiled.ok());
    EXPECT_EQ(CompileScriptSource(DecompileScript(compiled.bytes)).bytes, compiled.bytes) << source;
  }
  EXPECT_EQ(CompileScriptSource("a\r\r").bytes, (Bytes{'a', '\r', 0}));
  EXPECT_EQ(DecompileScript(Bytes{'a', '\r', 0}), "a\r\r\n");
}

TEST(ScriptCompiler, NulInsideALineKeepsTheLinesApart) {
  const std::string source("a\0b\n*gox\n", 8);
  const CompiledScript compiled = CompileScriptSource(source);
  EXPECT_EQ(compiled.bytes, (Bytes{'a', '?', 'b', 0, '*', 'g', 'o', 'x', 0}));
  // The compiler reports only the NUL; unknown commands such as 'gox' are left to the checker.
  ASSERT_EQ(compiled.problems.size(), 1u);
  EXPECT_EQ(compiled.problems[0].line, 1);
  // The checker's line numbers stay those of the source.
  const auto problems = Check({{"s", source}});
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[1], "s:2: unknown command 'gox'");
}

}  // namespace
}  // namespace hotaru
