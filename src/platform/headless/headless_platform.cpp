/*
 * Implements the Platform for runs without a window or sound card. Ticks comes from a virtual
 * counter by default. Sleeps, waits, the cost of Present and AdvanceClock move that counter
 * forward. In realtime mode Ticks instead counts steady-clock milliseconds since construction.
 * Each PassTime advances the null audio device by the ticks elapsed since it last did. The event
 * pump polls the driver, then delivers queued input, a pending paint, a pending close and the
 * timer, and stops at any stage once a terminate is requested.
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace hotaru {
namespace {

uint64_t SteadyNs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

HeadlessPlatform::HeadlessPlatform(Options options)
    : options_(options), realStartNs_(SteadyNs()) {
  // Fixed once, so LocalTime is this date plus the whole seconds of the clock.
  startDate_ = options_.startDate ? *options_.startDate : Platform::LocalTime();
}

CalendarTime HeadlessPlatform::LocalTime() {
  return AddSeconds(startDate_, Ticks() / 1000);
}

uint32_t HeadlessPlatform::Ticks() {
  // Milliseconds since construction, wrapping in uint32 after about 49.7 days.
  if (options_.realtime) return uint32_t((SteadyNs() - realStartNs_) / 1000000);
  return virtualNow_;
}

void HeadlessPlatform::AdvanceClock(uint32_t ms) {
  if (options_.realtime) return;
  virtualNow_ += ms;
}

void HeadlessPlatform::PassTime(uint32_t ms) {
  if (ms > 0) {
    if (options_.realtime)
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    else
      virtualNow_ += ms;
  }
  // The sound card plays on while the game waits. The audio clock only trails the game's, so
  // the unsigned difference is the time played even across the clock's wrap.
  uint32_t now = Ticks();
  // This also catches up time that AdvanceClock and Present added without playing audio. For
  // example, an audioClock_ of 4294967290 and a now of 6 after the wrap give 12 ms played.
  uint32_t played = now - audioClock_;
  if (played > 0) {
    audio_.Advance(played);
    audioClock_ = now;
  }
}

void HeadlessPlatform::Present() {
  ++presents_;
  AdvanceClock(options_.presentCostMs);
}

void HeadlessPlatform::WaitUntil(uint32_t time) {
  // A time already reached gives a zero wait, which still brings the audio up to date.
  PassTime(uint32_t(std::max(MsUntil(Ticks(), time), 0)));
}

void HeadlessPlatform::Sleep(uint32_t ms) { PassTime(ms); }

void HeadlessPlatform::SetTimer(uint32_t intervalMs) { timer_.Start(Ticks(), intervalMs); }

void HeadlessPlatform::FireTimer() {
  // The handler runs only when the timer reports the interval due at the current tick.
  timer_.FireIfDue(Ticks(), [this] {
    if (handler_) handler_->OnTimer();
  });
}

void HeadlessPlatform::ProcessMessages() {
  if (driver_ && !terminate_) driver_->Poll();
  // Because terminate_ is checked per event, a handler that ends the run leaves the remaining
  // events queued.
  while (!queue_.empty() && !terminate_) {
    InputEvent e = queue_.front();
    queue_.pop_front();
    if (handler_) handler_->OnInput(e);
  }
  if (paintPending_ && !terminate_) {
    paintPending_ = false;
    if (handler_) handler_->OnPaint();
  }
  if (closePending_ && !terminate_) {
    closePending_ = false;
    if (handler_) handler_->OnCloseRequest();
  }
  if (!terminate_) FireTimer();
}

void HeadlessPlatform::WaitMessages(uint32_t maxMs) {
  uint32_t now = Ticks();
  // Work already due skips the wait, so the clock does not move when something is pending.
  bool ready = !queue_.empty() || closePending_ || timer_.Due(now);
  if (!ready && driver_) {
    auto deadline = driver_->NextDeadline();
    ready = deadline && MsUntil(now, *deadline) <= 0;
  }
  if (!ready && !terminate_) {
    uint32_t wake = timer_.WakeTime(now, maxMs);
    if (driver_) {
      auto deadline = driver_->NextDeadline();
      // The driver's deadline replaces the timer's wake time when it comes first, so scheduled
      // input is not slept past.
      if (deadline && MsUntil(*deadline, wake) > 0) wake = *deadline;
    }
    WaitUntil(wake);
  }
  ProcessMessages();
}

void HeadlessPlatform::RequestTerminate(int exitCode) {
  // Only the first request sets the exit code.
  if (terminate_) return;
  terminate_ = true;
  exitCode_ = exitCode;
}

void HeadlessPlatform::GetWindowPosition(int& x, int& y) {
  x = windowX_;
  y = windowY_;
}

void HeadlessPlatform::SetWindowPosition(int x, int y) {
  windowX_ = x;
  windowY_ = y;
}

void HeadlessPlatform::GetDesktopSize(int& width, int& height) {
  width = options_.desktopWidth;
  height = options_.desktopHeight;
}

void HeadlessPlatform::WarpPointer(int x, int y) {
  // Moving the system pointer makes the window see a pointer move, as on a desktop.
  InputEvent e;
  e.type = InputEvent::Type::MouseMove;
  e.x = x;
  e.y = y;
  // The move is queued rather than delivered, so the handler sees it on the next pump.
  queue_.push_back(e);
}

void HeadlessPlatform::DiscardInput() { queue_.clear(); }

MessageBoxAnswer HeadlessPlatform::MessageBox(const MessageBoxSpec& box) {
  MessageBoxAnswer first = MessageBoxAnswer::Ok;
  if (box.buttons == MessageBoxButtons::YesNo) first = MessageBoxAnswer::Yes;
  // The driver's answer is used up even when it does not fit the box; then the first button is
  // returned, so Ok given to a Yes/No box yields Yes.
  auto answer = driver_ ? driver_->TakeAnswer() : std::nullopt;
  if (!answer) return first;
  bool fits = false;
  switch (box.buttons) {
    case MessageBoxButtons::Ok: fits = *answer == MessageBoxAnswer::Ok; break;
    case MessageBoxButtons::OkCancel:
      fits = *answer == MessageBoxAnswer::Ok || *answer == MessageBoxAnswer::Cancel;
      break;
    case MessageBoxButtons::YesNo:
      fits = *answer == MessageBoxAnswer::Yes || *answer == MessageBoxAnswer::No;
      break;
  }
  return fits ? *answer : first;
}

}  // namespace hotaru
