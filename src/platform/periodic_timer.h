// The periodic timer every backend offers (the game's 55 ms tick): its schedule on the wrapping
// millisecond clock, the rule for a timer that fell behind, and how far a wait for events may
// sleep. Backends own the clock and the event handler; this only keeps the arithmetic.
#pragma once

#include <cstdint>

namespace hotaru {

// Signed distance from now to time on the millisecond clock, which wraps at 2^32: positive
// while time is ahead, zero or negative once it has come.
inline int32_t MsUntil(uint32_t now, uint32_t time) { return int32_t(time - now); }

class PeriodicTimer {
 public:
  // Starts (or restarts) the schedule: the first tick is due one interval from now. An interval
  // of 0 stops the timer.
  void Start(uint32_t now, uint32_t intervalMs);
  bool Running() const { return interval_ != 0; }

  // A tick is due: the timer runs, its handler is not running, and the next tick's time has come.
  bool Due(uint32_t now) const;

  // Runs one tick through onTick when it is due. A timer that fell behind fires once, not once
  // per missed interval, and keeps its phase: the next tick is the first time of the original
  // schedule after now. The handler may pump events: the timer does not fire inside itself.
  template <typename OnTick>
  void FireIfDue(uint32_t now, OnTick&& onTick) {
    if (!Due(now)) return;
    Reschedule(now);
    ticking_ = true;
    onTick();
    ticking_ = false;
  }

  // When a wait for events that starts at now may end at the latest: after maxMs, or earlier when
  // a tick falls due first. A tick that is already due gives now.
  uint32_t WakeTime(uint32_t now, uint32_t maxMs) const;

 private:
  void Reschedule(uint32_t now);

  uint32_t interval_ = 0;
  uint32_t next_ = 0;
  bool ticking_ = false;
};

}  // namespace hotaru
