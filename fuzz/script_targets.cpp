// Targets of the script tools: compiling and checking script sources, and the calculator.
#include <algorithm>

#include "script/calculator.h"
#include "script/script_checker.h"
#include "script/script_compiler.h"
#include "target_list.h"

namespace hotaru::fuzz {
namespace {

// A view over the input's bytes, made without a copy and valid only while the input lives.
std::string_view AsText(ByteView input) {
  return std::string_view(reinterpret_cast<const char*>(input.data()), input.size());
}

Bytes AsBytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// The files of a check: the input split at form feeds, at most four of them.
std::vector<ScriptSourceFile> SplitFiles(std::string_view text) {
  static const char* const kNames[] = {"main", "other", "day1", "talk"};
  std::vector<ScriptSourceFile> files;
  while (files.size() < 3) {
    const size_t cut = text.find('\f');
    if (cut == std::string_view::npos) break;
    files.push_back({kNames[files.size()], std::string(text.substr(0, cut))});
    text.remove_prefix(cut + 1);
  }
  files.push_back({kNames[files.size()], std::string(text)});
  return files;
}

}  // namespace

std::string RunScript(ByteView input) {
  const std::string_view source = AsText(input);
  const size_t lineCount = SourceLines(source).size();
  const CompiledScript compiled = CompileScriptSource(source);
  if (size_t(std::count(compiled.bytes.begin(), compiled.bytes.end(), 0)) != lineCount) {
    return "the compiled script does not have one NUL-ended line per source line";
  }
  for (const ScriptProblem& p : compiled.problems) {
    if (p.line < 1 || size_t(p.line) > lineCount) return "a compile problem on a line not there";
  }
  if (compiled.ok()) {
    const CompiledScript again = CompileScriptSource(DecompileScript(compiled.bytes));
    if (again.bytes != compiled.bytes) return "decompiling and compiling changed the script";
  }
  DecompileScript(input);

  // The same text, cut into files, goes to the checker, whose problems must each name a checked
  // file, a line inside it and a message.
  const std::vector<ScriptSourceFile> files = SplitFiles(source);
  for (const ScriptCheckProblem& p : CheckScriptSources(files)) {
    if (p.file >= files.size()) return "a check problem in a file not checked";
    if (p.line < 1 || size_t(p.line) > SourceLines(files[p.file].source).size()) {
      return "a check problem on a line not there";
    }
    if (p.message.empty()) return "a check problem without a message";
  }
  return {};
}

std::vector<Bytes> ScriptSeeds() {
  // The seeds are a two-file source split by a form feed with CRLF lines after it, a byte order
  // mark with a duplicate label, invalid and multi-byte UTF-8, and one 300-character line.
  const char* const sources[] = {
      "; 最初の場面\n"
      ":start\n"
      ">ほたる\n"
      "「こんにちは」\n"
      "\\\n"
      "*gra A01\n"
      "*if (V001=1) *go start\n"
      "*if (V001=2&F003) start\n"
      "*calc V001=V001+1;F002=1\n"
      "*call other:entry\n"
      "*chain main:start\n"
      "{:blk(V001=1)\n"
      "{\n"
      "}\n"
      "}:blk\n"
      "*select 行く,行かない\n"
      "*end\n"
      "\f:entry\r\n@se boom\r\n*go nowhere\r\n{\r\n*end",
      "\xEF\xBB\xBF*voice2 a\n*bgm 3\n:label\n:label\nno end:label\n*scroll a,1\n",
      "bad \xFF\xFE utf-8 \xE2\x82 and ♥ ☃ 𝄞\n*kaisou\n*obj_move 1\n",
  };
  std::vector<Bytes> seeds;
  for (const char* s : sources) seeds.push_back(AsBytes(s));
  seeds.push_back(AsBytes(std::string(300, 'x') + "\n*end\n"));
  return seeds;
}

namespace {

// Values, flags and random numbers made from the index alone; records what breaks the promises
// the calculator makes to its environment.
class FuzzEnv : public CalculatorEnv {
 public:
  int32_t ValueAt(int flatIndex) override {
    if (flatIndex < 0 || flatIndex >= kValueCount) broken = "a value read outside the store";
    return int32_t(uint32_t(flatIndex) * 2654435761u);
  }
  bool FlagSet(FlagSpace space, int number) override {
    // T flags run 0..9999, Seen flags 0..2047 and every other space 0..1023; a flag reads as set
    // exactly when its number is a multiple of 3.
    const int limit = space == FlagSpace::T ? 10000 : space == FlagSpace::Seen ? 2048 : 1024;
    if (number < 0 || number >= limit) broken = "a flag read outside its space";
    return (number * 7) % 3 == 0;
  }
  // Draws go 7919, 15838, 23757, 31676, then 39595 % 32768 = 6827.
  int32_t DrawRandom() override { return int32_t(++draws * 7919 % 32768); }
  void BadExpression(std::string_view text, size_t at) override {
    // A reported offset must lie inside the text, so an empty text may report none.
    if (at >= text.size()) broken = "a bad character reported past the text";
  }
  std::string broken;
  int draws = 0;
};

}  // namespace

// An empty result means every promise held. The whole text is calculated, then read as an
// assignment list whose valid items must target a value in the store or a flag in its space, with
// each right side calculated. Read as a condition, it must stay within 100 characters and is
// walked twice. The problem finders' results are unused.
std::string RunCalculator(ByteView input) {
  const std::string_view text = AsText(input);
  FuzzEnv env;
  Calculate(text, env);

  const std::string list = NormalizeAssignment(text);
  for (const AssignmentItem& item : SplitAssignments(list)) {
    if (!item.valid) continue;
    if (item.isFlag) {
      // FlagSet is called only for its range check on the assignment's target; its answer is
      // ignored.
      env.FlagSet(item.flagSpace, item.flagNumber);
    } else if (item.valueIndex < 0 || item.valueIndex >= kValueCount) {
      return "an assignment to a value outside the store";
    }
    Calculate(item.expression, env);
  }

  const std::string condition = NormalizeCondition(text);
  if (condition.size() > 100) return "a condition longer than 100 characters";
  // Both sides of each comparison use the same environment, so their reads are range-checked too.
  const CompareFn compare = [&](std::string_view left, std::string_view op,
                                std::string_view right) {
    return CompareValues(op, Calculate(left, env), Calculate(right, env));
  };
  WalkCondition(condition, compare);
  WalkCondition(condition, compare, true);

  ExpressionProblems(text);
  AssignmentProblems(text);
  ConditionProblems(text);
  return env.broken;
}

std::vector<Bytes> CalculatorSeeds() {
  // The seeds cover the register letters V, P, S, G, R, T, F and E, assignments with a bad target
  // and with empty items, a full-width space, division and remainder by zero, and the top of the
  // 32-bit range.
  const char* const texts[] = {
      "2+3*4",
      "V001+P002-S003*G4/7%3",
      "R100+T0001",
      "V001=V002+1;F003=1;E010=0;T0005=1;P999=R7",
      "(V001=1&F002|V003>=4,E001!=0)",
      "(V001<V002&V003<=4|V005>6)",
      "  v001 = 12　; s010=-3 ;",
      "V1=2;X99=4;=5;;",
      "1/0+7%0",
      "2147483647+1*2",
  };
  std::vector<Bytes> seeds;
  for (const char* t : texts) seeds.push_back(AsBytes(t));
  return seeds;
}

}  // namespace hotaru::fuzz
