#include "platform/periodic_timer.h"

namespace hotaru {

void PeriodicTimer::Start(uint32_t now, uint32_t intervalMs) {
  interval_ = intervalMs;
  next_ = now + intervalMs;
}

bool PeriodicTimer::Due(uint32_t now) const {
  return interval_ != 0 && !ticking_ && MsUntil(now, next_) <= 0;
}

void PeriodicTimer::Reschedule(uint32_t now) {
  // Skip whole intervals in one step: a wait of days must not loop once per missed tick.
  uint32_t late = uint32_t(-MsUntil(now, next_));
  next_ += (late / interval_ + 1) * interval_;
}

uint32_t PeriodicTimer::WakeTime(uint32_t now, uint32_t maxMs) const {
  uint32_t wake = now + maxMs;
  if (interval_ == 0 || ticking_) return wake;
  if (MsUntil(now, next_) <= 0) return now;
  return MsUntil(next_, wake) > 0 ? next_ : wake;
}

}  // namespace hotaru
