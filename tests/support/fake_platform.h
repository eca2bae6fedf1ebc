// A platform for unit tests of the engine: a virtual clock that moves only when the game sleeps
// or waits, a window picture, and scripted happenings ("at 120 ms the player clicks") that run
// when the game processes messages at or after their time.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "platform/headless/null_audio.h"
#include "platform/platform.h"

namespace hotaru::test {

class FakePlatform : public Platform {
 public:
  FakePlatform() : window_(kScreenWidth, kScreenHeight), toolbar_(kScreenWidth, kToolbarHeight) {}

  // Runs `action` the first time messages are processed at or after `tick`.
  void At(uint32_t tick, std::function<void()> action) { actions_.emplace(tick, std::move(action)); }
  // Called on every Present with the clock and the window picture.
  std::function<void(uint32_t, const Bitmap&)> onPresent;
  int presents = 0;
  uint32_t slept = 0;

  uint32_t Ticks() override { return now_; }
  void Sleep(uint32_t ms) override {
    now_ += ms;
    slept += ms;
  }
  void SetEventHandler(EventHandler*) override {}
  void SetTimer(uint32_t) override {}
  void ProcessMessages() override {
    while (!actions_.empty() && actions_.begin()->first <= now_) {
      auto action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      action();
    }
  }
  void WaitMessages(uint32_t maxMs) override {
    uint32_t until = now_ + maxMs;
    if (!actions_.empty()) until = std::min(until, std::max(now_, actions_.begin()->first));
    now_ = until;
    ProcessMessages();
  }
  bool TerminateRequested() const override { return false; }
  int ExitCode() const override { return 0; }
  Bitmap& WindowSurface() override { return window_; }
  Bitmap& ToolbarSurface() override { return toolbar_; }
  void Present() override {
    ++presents;
    if (onPresent) onPresent(now_, window_);
  }
  void SetTitle(const std::string&) override {}
  void GetWindowPosition(int& x, int& y) override { x = y = 0; }
  void SetWindowPosition(int, int) override {}
  void GetDesktopSize(int& w, int& h) override { w = 1920, h = 1080; }
  void SetScreenMode(int) override {}
  void SetToolbarShown(bool) override {}
  void WarpPointer(int, int) override {}
  void DiscardInput() override {}
  MessageBoxAnswer MessageBox(const MessageBoxSpec&) override { return MessageBoxAnswer::Ok; }
  AudioDevice& Audio() override { return audio_; }
  bool SoundOutputPresent() override { return true; }

 private:
  uint32_t now_ = 1000;
  Bitmap window_, toolbar_;
  std::multimap<uint32_t, std::function<void()>> actions_;
  NullAudioDevice audio_;
};

}  // namespace hotaru::test
