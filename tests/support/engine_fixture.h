// A GameState on a headless platform with a virtual clock, for tests of engine units.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/headless/headless_platform.h"
#include "shell/game_state.h"

namespace hotaru::test {

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : state_(std::make_unique<GameState>()) { SetPlatform(&platform_); }
  ~EngineTest() override { SetPlatform(nullptr); }

  GameState& state() { return *state_; }
  HeadlessPlatform& platform() { return platform_; }

  HeadlessPlatform platform_;
  std::unique_ptr<GameState> state_;
};

}  // namespace hotaru::test
