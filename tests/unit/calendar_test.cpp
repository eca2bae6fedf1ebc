// Calendar arithmetic for the dates of save headers.
#include "common/calendar.h"

#include <gtest/gtest.h>

namespace hotaru {
namespace {

// The cases cover leap 2024, non-leap 2023 and 2100, which is not a leap year because it is a
// century not divisible by 400. They also cover a negative step back across a year. 4294967
// seconds is 49 days plus 61367 seconds, that is 17:02:47, and January 1 plus 49 days is February
// 19.
TEST(Calendar, AddingSecondsCrossesDaysMonthsYearsAndLeapDays) {
  struct Case {
    CalendarTime from;
    int64_t seconds;
    CalendarTime to;
  };
  const Case cases[] = {
      {{2024, 8, 12, 23, 59, 59}, 1, {2024, 8, 13, 0, 0, 0}},
      {{2024, 2, 28, 12, 0, 0}, 86400, {2024, 2, 29, 12, 0, 0}},
      {{2023, 2, 28, 12, 0, 0}, 86400, {2023, 3, 1, 12, 0, 0}},
      {{2100, 2, 28, 0, 0, 0}, 86400, {2100, 3, 1, 0, 0, 0}},
      {{1999, 12, 31, 23, 0, 0}, 3600 + 61, {2000, 1, 1, 0, 1, 1}},
      {{2000, 1, 1, 0, 0, 0}, -1, {1999, 12, 31, 23, 59, 59}},
      {{2024, 1, 1, 0, 0, 0}, int64_t(4294967), {2024, 2, 19, 17, 2, 47}},
  };
  for (const Case& c : cases) EXPECT_EQ(AddSeconds(c.from, c.seconds), c.to) << c.seconds;
}

// Either "T" or a space may separate date and time. A date that does not exist, an out-of-range
// field, a missing time, an unpadded field, a non-digit or an empty string all give no value.
TEST(Calendar, ParsesTheCommandLineForm) {
  EXPECT_EQ(ParseCalendarTime("2024-08-12T21:30:05"), (CalendarTime{2024, 8, 12, 21, 30, 5}));
  EXPECT_EQ(ParseCalendarTime("2024-02-29 00:00:00"), (CalendarTime{2024, 2, 29, 0, 0, 0}));
  for (const char* bad : {"2023-02-29T00:00:00", "2024-13-01T00:00:00", "2024-08-12T24:00:00",
                          "2024-08-12", "2024-8-12T00:00:00", "2024-08-12T00:00:0x", ""})
    EXPECT_FALSE(ParseCalendarTime(bad).has_value()) << bad;
}

}  // namespace
}  // namespace hotaru
