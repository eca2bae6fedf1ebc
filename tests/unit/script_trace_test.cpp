// What the script core reports: trace messages for script errors, load events, and the message
// box of a malformed number in a definition list.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "script/definition_list.h"
#include "script/expression.h"
#include "script/script_memory.h"
#include "platform/headless/headless_platform.h"
#include "shell/game_state.h"
#include "support/test_support.h"
#include "tools/dev_trace.h"

namespace hotaru {
namespace {

// Records every message box the code asks for, then answers as the headless platform does.
class RecordingPlatform : public HeadlessPlatform {
 public:
  MessageBoxAnswer MessageBox(const MessageBoxSpec& box) override {
    boxes.push_back(box);
    return HeadlessPlatform::MessageBox(box);
  }
  std::vector<MessageBoxSpec> boxes;
};

class ScriptTraceTest : public ::testing::Test {
 protected:
  // The platform and trace are installed before any test code runs. The destructor clears the
  // platform pointer, so no later test reaches this fixture's object through it.
  ScriptTraceTest() {
    SetPlatform(&platform);
    state.Services.Trace = trace.get();
  }
  ~ScriptTraceTest() override { SetPlatform(nullptr); }

  // The events written so far.
  std::vector<nlohmann::json> Events() {
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "trace.jsonl");
    // The trace file holds one JSON object per line.
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
  // The messages of channel 3.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& e : Events()) {
      // Only 'trace' events on channel 3 are kept; load events and other channels are skipped.
      if (e["ev"] == "trace" && e["channel"] == 3) out.push_back(e["msg"]);
    }
    return out;
  }

  RecordingPlatform platform;
  // dir is declared before trace, so its folder exists when the trace is constructed with a path
  // inside it.
  test::TempDir dir;
  std::unique_ptr<DevTrace> trace = std::make_unique<DevTrace>(dir / "trace.jsonl");
  std::unique_ptr<GameState> owner = std::make_unique<GameState>();
  GameState& state = *owner;
};

// '1 + 2' is rejected because of its blanks, so it evaluates to 0 and is traced. Assignments to
// F001 and Q001 each trace the assignment message. 'V001=x' traces only the expression's message,
// not a second one.
TEST_F(ScriptTraceTest, BadExpressionsAndAssignmentsAreTraced) {
  EXPECT_EQ(Evaluate(state, "1 + 2"), 0);
  Evaluate(state, "1+2");  // fine: nothing traced
  Assign(state, "F001=2");
  Assign(state, "Q001=1");
  Assign(state, "V001=x");  // the expression's own message
  EXPECT_EQ(Messages(), (std::vector<std::string>{"無効数式", "代入エラー", "代入エラー", "無効数式"}));
}

// Each install emits a 'script' event with its name and mode. Only the over-long line adds a
// channel-3 message, which names the script and the limit 255. The empty aux install adds an event
// but no message.
TEST_F(ScriptTraceTest, LoadsAreTracedAndLongLinesNamed) {
  const std::string line(300, 'a');
  Bytes entry(line.begin(), line.end());
  entry.push_back(0);
  InstallScript(state, "long", entry, kLoadMain);
  InstallScript(state, "defs", {}, kLoadAux);
  const auto events = Events();
  std::vector<nlohmann::json> loads;
  for (const auto& e : events) {
    if (e["ev"] == "script") loads.push_back(e);
  }
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(loads[0]["name"], "long");
  EXPECT_EQ(loads[0]["mode"], 1);
  EXPECT_EQ(loads[1]["name"], "defs");
  EXPECT_EQ(loads[1]["mode"], 2);
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("long"), std::string::npos);
  EXPECT_NE(messages[0].find("255"), std::string::npos);
}

// Three refusals, each traced once and in order: a full stack, a missing callee and a missing
// chain target.
TEST_F(ScriptTraceTest, RefusedCallsAreTraced) {
  InstallScript(state, "main", Bytes{'a', 0}, kLoadMain);
  state.Script.CallDepth = kCallStackSlots;
  EXPECT_FALSE(CallScript(state, "main"));
  state.Script.CallDepth = 0;
  EXPECT_FALSE(CallScript(state, "absent"));
  EXPECT_FALSE(ChainScript(state, "gone"));
  const auto messages = Messages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("call stack full"), std::string::npos);
  EXPECT_NE(messages[1].find("absent"), std::string::npos);
  EXPECT_NE(messages[2].find("gone"), std::string::npos);
}

// StrictInt accepts only a whole integer text. Anything else, the empty text included, shows a
// stop box titled 'Error!' that quotes the text, and the result tests false.
TEST_F(ScriptTraceTest, AMalformedNumberShowsTheFrameworksError) {
  EXPECT_EQ(StrictInt(state, "12"), 12);
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_FALSE(StrictInt(state, "1x"));
  EXPECT_FALSE(StrictInt(state, ""));
  ASSERT_EQ(platform.boxes.size(), 2u);
  EXPECT_EQ(platform.boxes[0].icon, MessageBoxIcon::Stop);
  EXPECT_EQ(platform.boxes[0].caption, "Error!");
  EXPECT_EQ(platform.boxes[0].text, "'1x' is not a valid integer value");
  EXPECT_EQ(platform.boxes[1].text, "'' is not a valid integer value");
}

}  // namespace
}  // namespace hotaru
