// Calendar dates and times without a time zone: what save files write into their headers. The
// arithmetic is the proleptic Gregorian calendar, so a fixed start date plus a clock gives the same
// dates on every machine.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace hotaru {

struct CalendarTime {
  int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

// The time `seconds` later (or earlier, when negative).
CalendarTime AddSeconds(const CalendarTime& t, int64_t seconds);

// "YYYY-MM-DDTHH:MM:SS" (a blank may stand for the "T"); nullopt when it is not a real date.
std::optional<CalendarTime> ParseCalendarTime(std::string_view text);

}  // namespace hotaru
