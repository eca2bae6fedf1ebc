// The headless backend: no window, no sound card. Its clock is virtual by default: time moves
// only when the game sleeps or waits, so a run is fast and repeats exactly. Input comes from a
// driver (the automation of an input file, or a test) that is polled inside the event pump.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/headless/null_audio.h"
#include "platform/periodic_timer.h"
#include "platform/platform.h"

namespace hotaru {

// What feeds a headless run. Polled at the start of every dispatch of the event pump.
class HeadlessDriver {
 public:
  virtual ~HeadlessDriver() = default;
  // May inject events, queue answers or ask the run to end.
  virtual void Poll() = 0;
  // The clock time at which Poll next has something to do, if any; waits do not sleep past it.
  virtual std::optional<uint32_t> NextDeadline() = 0;
  // The answer for the next message box; nullopt takes the box's first button.
  virtual std::optional<MessageBoxAnswer> TakeAnswer() = 0;
};

class HeadlessPlatform : public Platform {
 public:
  struct Options {
    bool realtime = false;  // the real clock instead of the virtual one
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    // The date at the start of the run (LocalTime adds the clock); empty: the local time now.
    std::optional<CalendarTime> startDate;
    // Virtual clock only: what every Present costs, as drawing and decoding do on a slow machine.
    uint32_t presentCostMs = 0;
  };
  explicit HeadlessPlatform(Options options);
  HeadlessPlatform() : HeadlessPlatform(Options{}) {}

  void SetDriver(HeadlessDriver* driver) { driver_ = driver; }
  // Queues an event as if the player had made it.
  void Inject(const InputEvent& event) { queue_.push_back(event); }
  void InjectClose() { closePending_ = true; }
  // As if the window had lost its picture (covered, restored): the game paints it again.
  void InjectPaint() { paintPending_ = true; }
  // Ends the run: the game closes without asking anything and exits with this code.
  void RequestTerminate(int exitCode);
  NullAudioDevice& NullAudio() { return audio_; }
  int PresentCount() const { return presents_; }
  bool Fullscreen() const { return screenMode_ == 1; }
  int ScreenMode() const { return screenMode_; }
  bool ToolbarShown() const { return toolbarShown_; }
  const std::string& Title() const { return title_; }
  // Virtual clock only: moves time forward (a test's "let this much time pass").
  void AdvanceClock(uint32_t ms);

  uint32_t Ticks() override;
  CalendarTime LocalTime() override;
  void Sleep(uint32_t ms) override;
  void SetEventHandler(EventHandler* handler) override { handler_ = handler; }
  void SetTimer(uint32_t intervalMs) override;
  void ProcessMessages() override;
  void WaitMessages(uint32_t maxMs) override;
  bool TerminateRequested() const override { return terminate_; }
  int ExitCode() const override { return exitCode_; }
  Bitmap& WindowSurface() override { return window_; }
  Bitmap& ToolbarSurface() override { return toolbar_; }
  void Present() override;
  void SetTitle(const std::string& utf8) override { title_ = utf8; }
  void GetWindowPosition(int& x, int& y) override;
  void SetWindowPosition(int x, int y) override;
  void GetDesktopSize(int& width, int& height) override;
  void SetScreenMode(int mode) override { screenMode_ = mode; }
  void SetToolbarShown(bool shown) override { toolbarShown_ = shown; }
  void WarpPointer(int x, int y) override;
  void DiscardInput() override;
  MessageBoxAnswer MessageBox(const MessageBoxSpec& box) override;
  AudioDevice& Audio() override { return audio_; }
  bool SoundOutputPresent() override { return true; }

 private:
  void FireTimer();
  // Lets ms milliseconds pass (virtual clock: at once) while the sound device plays on.
  void PassTime(uint32_t ms);
  void WaitUntil(uint32_t time);

  Options options_;
  CalendarTime startDate_;
  uint32_t virtualNow_ = 0;
  uint64_t realStartNs_ = 0;
  EventHandler* handler_ = nullptr;
  HeadlessDriver* driver_ = nullptr;
  std::deque<InputEvent> queue_;
  bool closePending_ = false;
  bool paintPending_ = false;
  PeriodicTimer timer_;
  bool terminate_ = false;
  int exitCode_ = 0;
  Bitmap window_{kScreenWidth, kScreenHeight};
  Bitmap toolbar_{kScreenWidth, kToolbarHeight};
  int presents_ = 0;
  std::string title_;
  int windowX_ = 0, windowY_ = 0;
  int screenMode_ = 0;
  bool toolbarShown_ = true;
  NullAudioDevice audio_;
  uint32_t audioClock_ = 0;  // clock time up to which audio was rendered
};

}  // namespace hotaru
