/*
 * Connects the script calculator to the game state and uses it for four script operations:
 * evaluating an expression, running an assignment list, testing a condition, and get_max. Each
 * call builds a StateEnv over the state, so values, flags and random draws are read live from the
 * game store. Bad input is traced at level 3 and skipped instead of stopping the script.
 */
#include "script/expression.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/trace.h"
#include "script/calculator.h"
#include "script/variables.h"
#include "shell/game_state.h"

namespace hotaru {
namespace {

constexpr std::string_view kBadExpression = "\x96\xb3\x8c\xf8\x90\x94\x8e\xae";  // 無効数式
constexpr std::string_view kBadAssignment = "\x91\xe3\x93\xfc\x83\x47\x83\x89\x81\x5b";  // 代入エラー

// The calculator over the game's store, its generator and its trace.
class StateEnv : public CalculatorEnv {
 public:
  explicit StateEnv(GameState& state) : state_(state) {}
  // Reads a value by its flat index across all value spaces.
  int32_t ValueAt(int flatIndex) override { return Value(state_, flatIndex); }
  bool FlagSet(FlagSpace space, int number) override { return TestFlag(state_, space, number); }
  int32_t DrawRandom() override { return state_.Random.Next(); }
  // The faulty text and its position are ignored; only a fixed message is traced.
  void BadExpression(std::string_view, size_t) override {
    Trace(state_.Services.Trace, 3, kBadExpression);
  }

 private:
  GameState& state_;
};

}  // namespace

int32_t Evaluate(GameState& state, std::string_view text) {
  StateEnv env(state);
  return Calculate(text, env);
}

void Assign(GameState& state, std::string_view text) {
  StateEnv env(state);
  const std::string list = NormalizeAssignment(text);
  // Items run in order, and each result is stored before the next item is calculated, so a later
  // item sees the values written by earlier ones.
  for (const AssignmentItem& item : SplitAssignments(list)) {
    if (!item.valid) {
      Trace(state.Services.Trace, 3, kBadAssignment);
      continue;
    }
    const int32_t value = Calculate(item.expression, env);
    // A flag accepts only 0 or 1. Any other result is traced and leaves the flag unchanged.
    if (!item.isFlag) {
      SetValue(state, item.valueIndex, value);
      if (item.valueIndex == kValueS + SaveEnable) OnSaveEnableChanged(state);
      if (item.valueIndex == kValueS + AutoLevelValue) OnAutoLevelValueChanged(state);
    } else if (value == 0) {
      ClearFlag(state, item.flagSpace, item.flagNumber);
    } else if (value == 1) {
      SetFlag(state, item.flagSpace, item.flagNumber);
    } else {
      Trace(state.Services.Trace, 3, kBadAssignment);
    }
  }
}

bool Test(GameState& state, std::string_view text) {
  StateEnv env(state);
  const std::string condition = NormalizeCondition(text);
  return WalkCondition(condition, [&](std::string_view left, std::string_view op,
                                      std::string_view right) {
    const int32_t a = Calculate(left, env);
    // A part with no operator counts as false, and its right side is never evaluated.
    if (op.empty()) return false;
    return CompareValues(op, a, Calculate(right, env));
  });
}

void GetMax(GameState& state, std::string_view argument) {
  // Each name is read from the byte after its letter: three digits, a V index.
  auto index = [&](size_t pos) -> std::optional<int> {
    if (pos + 3 > argument.size()) return std::nullopt;
    int n = 0;
    for (size_t k = pos; k < pos + 3; ++k) {
      if (argument[k] < '0' || argument[k] > '9') return std::nullopt;
      n = n * 10 + (argument[k] - '0');
    }
    return n;
  };
  // Example: for "V005,V001,V002" the target is V5, and each name after a comma is read two bytes
  // on, past the comma and its letter. best starts at 0, so when all the values are negative the
  // result is 0. Names without three digits are skipped.
  const auto target = index(1);
  if (!target) {
    Trace(state.Services.Trace, 3, kBadAssignment);
    return;
  }
  int32_t best = 0;
  for (size_t comma = argument.find(','); comma != std::string_view::npos;
       comma = argument.find(',', comma + 1)) {
    if (auto n = index(comma + 2)) best = std::max(best, Value(state, kValueV + *n));
  }
  SetValue(state, kValueV + *target, best);
}

}  // namespace hotaru
