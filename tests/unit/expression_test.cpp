#include "script/expression.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <random>
#include <string>

#include "script/variables.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

class ExpressionTest : public ::testing::Test {
 protected:
  std::unique_ptr<GameState> owner = std::make_unique<GameState>();
  GameState& state = *owner;

  int32_t& V(int n) { return state.Vars.Values[size_t(kValueV + n)]; }
  int32_t& G(int n) { return state.Vars.Values[size_t(kValueG + n)]; }
};

TEST_F(ExpressionTest, EvaluatesLeftToRightWithoutPrecedence) {
  V(1) = 21;
  V(2) = -6;
  G(3) = 7;
  V(8) = -2;
  V(9) = -1;
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"5", 5},
      {"-5", -5},
      {"2+3*4", 20},
      {"1+2*3", 9},
      {"10/3", 3},
      {"-7/2", -3},
      {"-7%2", -1},
      {"7%V008", 1},
      {"7%0", 0},
      {"7/0", 0},
      {"V001*2", 42},
      {"V001+V002", 15},
      {"-V002", 6},
      {"G3*G3", 49},
      {"12V001", 21},       // a variable replaces the digits typed before it
      {"V0011", 211},       // digits after a variable go on building the number
      {"12_&10", 8},
      {"12_|3", 15},
      {"12_X10", 6},
      {"1_+2", 3},          // "_" before anything else is ignored
      {"6_", 6},
      {"4=5", 4},           // stop characters end the expression
      {"4<5", 4}, {"4>5", 4}, {"4!5", 4}, {"4&5", 4}, {"4|5", 4},
      {"4;5", 4}, {"4,5", 4}, {"4]5", 4},
      {"3+4\0" "9", 7},     // a NUL ends the text
      {"2147483647+1", INT_MIN},
      {"65536*65536", 0},
      {"4294967297", 1},    // digits wrap too
      {"-2147483647-1/V009", INT_MIN},  // V009 = -1: no trap
      {"-2147483647-1%V009", 0},
      {"8/-2", -2},         // no unary minus after an operator: (8/0)-2

  };
  for (const auto& c : cases) {
    EXPECT_EQ(Evaluate(state, c.text), c.value) << c.text;
  }
  EXPECT_EQ(Evaluate(state, std::string_view("3+4\0" "9", 5)), 7);
}

TEST_F(ExpressionTest, UnknownCharactersGiveZero) {
  V(1) = 5;
  for (const char* text : {"1 +2", "v001", "V01", "V0x1", "G", "Gx", "T999", "E12", "(1+2)",
                           "1+2)", "\x82\xa0", "A", "X1", "V001+e001"}) {
    EXPECT_EQ(Evaluate(state, text), 0) << text;
  }
}

TEST_F(ExpressionTest, FlagsReadAsZeroOrOne) {
  SetFlag(state, FlagSpace::E, 12);
  SetFlag(state, FlagSpace::T, 9999);
  SetFlag(state, FlagSpace::F, 0);
  EXPECT_EQ(Evaluate(state, "E012"), 1);
  EXPECT_EQ(Evaluate(state, "E013"), 0);
  EXPECT_EQ(Evaluate(state, "T9999+F000"), 2);
  // Only three digits belong to E: "E1024" is E102 followed by the digit 4.
  EXPECT_EQ(Evaluate(state, "E1024"), 4);
}

TEST_F(ExpressionTest, RandomDrawsFromTheGameGenerator) {
  Rng model;
  const int32_t expected = model.Next() % 6;
  EXPECT_EQ(Evaluate(state, "R6"), expected);
  EXPECT_EQ(state.Random.State, model.State);

  // R0 draws but gives 0 instead of dividing by zero; so does an R without digits.
  EXPECT_EQ(Evaluate(state, "R0"), 0);
  EXPECT_EQ(Evaluate(state, "R+5"), 5);
  model.Next();
  model.Next();
  EXPECT_EQ(state.Random.State, model.State);

  // At most seven digits belong to R; the eighth goes on building the number.
  Rng again = state.Random;
  const int32_t drawn = again.Next() % 1000000;
  EXPECT_EQ(Evaluate(state, "R10000002"), drawn * 10 + 2);
}

TEST_F(ExpressionTest, AssignmentsStoreValuesAndFlags) {
  V(1) = 4;
  V(2) = 9;
  Assign(state, "V001=V001+1");
  EXPECT_EQ(V(1), 5);
  Assign(state, "V003=-V002");
  EXPECT_EQ(V(3), -9);
  Assign(state, "V004=10/3;V005=-7/2;V006=7%0;V007=1+2*3");
  EXPECT_EQ(V(4), 3);
  EXPECT_EQ(V(5), -3);
  EXPECT_EQ(V(6), 0);
  EXPECT_EQ(V(7), 9);
  Assign(state, "P999=1;S001=2;G9=3");
  EXPECT_EQ(Value(state, kValueP + 999), 1);
  EXPECT_EQ(Value(state, kValueS + 1), 2);
  EXPECT_EQ(G(9), 3);

  Assign(state, "T9999=1;E000=1;F001=1");
  EXPECT_TRUE(TestFlag(state, FlagSpace::T, 9999));
  EXPECT_TRUE(TestFlag(state, FlagSpace::E, 0));
  EXPECT_TRUE(TestFlag(state, FlagSpace::F, 1));
  Assign(state, "F001=2");  // neither 0 nor 1: unchanged
  EXPECT_TRUE(TestFlag(state, FlagSpace::F, 1));
  Assign(state, "F001=0");
  EXPECT_FALSE(TestFlag(state, FlagSpace::F, 1));
}

TEST_F(ExpressionTest, AssignmentListsInLowerCaseWithBlanks) {
  Assign(state, "v010 = 3 ; v011\t=\x81\x40v010*2 ;");
  EXPECT_EQ(V(10), 3);
  EXPECT_EQ(V(11), 6);
}

TEST_F(ExpressionTest, BadTargetsStoreNothingAndTheListGoesOn) {
  const auto before = state.Vars;
  Assign(state, "X001=5;V01=3;G=4;V00");
  EXPECT_EQ(state.Vars.Values, before.Values);
  EXPECT_EQ(state.Vars.Flags, before.Flags);
  Assign(state, "Q001=5;V020=8");
  EXPECT_EQ(V(20), 8);
  // The character after the target is taken as the "=" whatever it is.
  Assign(state, "V021:7");
  EXPECT_EQ(V(21), 7);
}

TEST_F(ExpressionTest, ConditionsCompareAndShortCut) {
  V(1) = 10;
  V(2) = 2;
  SetFlag(state, FlagSpace::F, 5);
  struct Case {
    const char* text;
    bool result;
  } cases[] = {
      {"(V001>=10)", true},  {"(V001>10)", false},   {"(V001<=10)", true},
      {"(V001<10)", false},  {"(V001=10)", true},    {"(V001==10)", true},
      {"(V001!=10)", false}, {"(V001!10)", false},   {"(V001!=9)", true},
      {"(V001=10&V002=2)", true},  {"(V001=10&V002=3)", false},
      {"(V001=1|V002=2)", true},   {"(V001=1|V002=3)", false},
      {"(v001 = 10 & v002 = 2)", true},
      {"(F005=1)", true},    {"(F006=1)", false},   {"(F005)", false},
      {"()", false},         {"(V001=10&F005)", false},
      {"V001=10", true},     // the parenthesis is optional
      {"(V001=10)garbage", true},
      {"(V001-9=V002-1)", true},
      {"(V001=-10)", false},
      {"(E1024=1)", false},
  };
  for (const auto& c : cases) EXPECT_EQ(hotaru::Test(state, c.text), c.result) << c.text;
}

TEST_F(ExpressionTest, ConditionShortCutsAreLeftToRight) {
  // A&B|C: false as soon as A is false, whatever C is.
  EXPECT_FALSE(hotaru::Test(state, "(V001=1&V002=0|V003=0)"));
  // A|B&C: true as soon as A is true.
  EXPECT_TRUE(hotaru::Test(state, "(V001=0|V002=1&V003=1)"));
  // Otherwise the last comparison reached decides.
  EXPECT_TRUE(hotaru::Test(state, "(V001=1|V002=1|V003=0)"));
  EXPECT_FALSE(hotaru::Test(state, "(V001=0&V002=0&V003=1)"));
  // Short cuts stop evaluating: the R after them is never drawn.
  const uint32_t before = state.Random.State;
  hotaru::Test(state, "(V001=1&R5=0)");
  EXPECT_EQ(state.Random.State, before);
}

TEST_F(ExpressionTest, ConditionCopiesAtMostOneHundredCharacters) {
  std::string longCond = "(V001=0&" + std::string(100, '1') + "=0)";
  // Cut inside the run of digits: the second comparison has no operator.
  EXPECT_FALSE(hotaru::Test(state, longCond));
  EXPECT_TRUE(hotaru::Test(state, "(" + std::string(90, '0') + "=0)"));
}

TEST_F(ExpressionTest, GetMaxTakesTheLargestOfZeroAndTheList) {
  V(1) = 5;
  V(2) = 17;
  V(3) = -3;
  GetMax(state, "V100,V001,V002,V003");
  EXPECT_EQ(V(100), 17);
  V(1) = -1;
  GetMax(state, "V101,V001,V003");
  EXPECT_EQ(V(101), 0);
  // Each listed name is read from the byte after its letter, whatever the letter.
  GetMax(state, "V102,X002");
  EXPECT_EQ(V(102), 17);
}

// A small model of the calculator over random token strings: tokens are numbers, variables
// V000-V003 and operators; no precedence, wrapping arithmetic.
int32_t ModelEvaluate(const std::vector<std::string>& tokens, const int32_t* v) {
  int64_t acc = 0, cur = 0;
  char op = '+';
  auto wrap = [](int64_t x) { return int64_t(int32_t(uint32_t(uint64_t(x)))); };
  auto apply = [&]() {
    switch (op) {
      case '+': acc = wrap(acc + cur); break;
      case '-': acc = wrap(acc - cur); break;
      case '*': acc = wrap(acc * cur); break;
      case '/': acc = cur == 0 ? 0 : wrap(acc / cur); break;
      case '%': acc = cur == 0 ? 0 : wrap(acc % cur); break;
      case '&': acc = acc & cur; break;
      case '|': acc = wrap(acc | cur); break;
      case 'X': acc = wrap(acc ^ cur); break;
    }
  };
  for (const auto& t : tokens) {
    if (t[0] == 'V') {
      cur = v[t[3] - '0'];
    } else if (t[0] >= '0' && t[0] <= '9') {
      cur = std::stoll(t);
    } else {
      apply();
      cur = 0;
      op = t[0] == '_' ? t[1] : t[0];
    }
  }
  apply();
  return int32_t(acc);
}

TEST_F(ExpressionTest, AgreesWithAnIndependentModel) {
  std::mt19937 rng(12345);
  const int32_t vars[4] = {0, 7, -13, 100000};
  for (int n = 0; n < 4; ++n) V(n) = vars[n];
  const std::vector<std::string> ops = {"+", "-", "*", "/", "%", "_&", "_|", "_X"};
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> tokens;
    const int terms = 1 + int(rng() % 6);
    for (int k = 0; k < terms; ++k) {
      if (k > 0 || rng() % 4 == 0) tokens.push_back(ops[rng() % ops.size()]);
      if (rng() % 3 == 0) {
        tokens.push_back("V00" + std::to_string(rng() % 4));
      } else {
        tokens.push_back(std::to_string(rng() % (rng() % 2 ? 10 : 70000)));
      }
    }
    std::string text;
    for (const auto& t : tokens) text += t;
    EXPECT_EQ(Evaluate(state, text), ModelEvaluate(tokens, vars)) << text;
  }
}

TEST(VariableStore, FlagsOutsideTheirSpaceAreIgnored) {
  auto owner = std::make_unique<GameState>();
  GameState& state = *owner;
  const auto before = state.Vars.Flags;
  SetFlag(state, FlagSpace::E, 1024);
  SetFlag(state, FlagSpace::E, -1);
  SetFlag(state, FlagSpace::T, 10000);
  SetFlag(state, FlagSpace::Seen, 2000);
  EXPECT_EQ(state.Vars.Flags, before);
  EXPECT_FALSE(TestFlag(state, FlagSpace::E, 1024));
  EXPECT_FALSE(TestFlag(state, FlagSpace::F, -1));
}

TEST(VariableStore, FlagsLieInTheSavedByteOrder) {
  auto owner = std::make_unique<GameState>();
  GameState& state = *owner;
  struct Case {
    FlagSpace space;
    int number;
    size_t byte;
    uint8_t bit;
  } cases[] = {{FlagSpace::E, 0, 0, 1},       {FlagSpace::E, 1023, 127, 0x80},
               {FlagSpace::Seen, 9, 129, 2},   {FlagSpace::Seen, 1999, 377, 0x80},
               {FlagSpace::T, 0, 640, 1},      {FlagSpace::T, 9999, 1889, 0x80},
               {FlagSpace::F, 10, 1891, 4},    {FlagSpace::F, 1023, 2017, 0x80}};
  for (const auto& c : cases) {
    state.Vars.Flags.fill(0);
    SetFlag(state, c.space, c.number);
    EXPECT_EQ(state.Vars.Flags[c.byte], c.bit) << c.number;
    EXPECT_TRUE(TestFlag(state, c.space, c.number));
    ClearFlag(state, c.space, c.number);
    EXPECT_EQ(state.Vars.Flags[c.byte], 0) << c.number;
  }
}

TEST(VariableStore, ValueIndexesOutsideTheStoreAreRefused) {
  auto owner = std::make_unique<GameState>();
  GameState& state = *owner;
  EXPECT_TRUE(SetValue(state, 3009, 4));
  EXPECT_EQ(Value(state, 3009), 4);
  EXPECT_FALSE(SetValue(state, 3010, 4));
  EXPECT_FALSE(SetValue(state, -1, 4));
  EXPECT_EQ(Value(state, 3010), 0);
  EXPECT_EQ(Value(state, -1), 0);
}

}  // namespace
}  // namespace hotaru

namespace hotaru {
namespace {

// Random text made mostly of the characters the calculator reacts to: nothing may read or write
// outside the store, whatever the text (run under the sanitizers to see it).
TEST(ExpressionRobustness, SurvivesRandomText) {
  auto owner = std::make_unique<GameState>();
  GameState& state = *owner;
  std::mt19937 rng(7);
  static const char kChars[] = "0123456789VPSGEFTRX_+-*/%=<>!&|;,]() \t\x81\x40\xff\0vgt";
  const std::string alphabet(kChars, sizeof kChars - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int length = int(rng() % 24);
    for (int k = 0; k < length; ++k) text.push_back(alphabet[rng() % alphabet.size()]);
    Evaluate(state, text);
    hotaru::Test(state, text);
    Assign(state, text);
    GetMax(state, text);
  }
  SUCCEED();
}

}  // namespace
}  // namespace hotaru
