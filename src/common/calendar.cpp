/*
 * Converts between civil dates and a day count from 1970-01-01 so that AddSeconds can shift a
 * CalendarTime by any number of seconds, and parses the fixed 19-character timestamp form.
 * AddSeconds turns the date and clock into one second count, adds, then splits it back with floor
 * division. ParseCalendarTime checks the separators, then the digits, then the ranges against the
 * real length of the month.
 */
#include "common/calendar.h"

#include <charconv>

namespace hotaru {
namespace {

// Days since 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counts the year from March, so January and February belong to the previous year and the leap
  // day falls last; for 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306, doe 135080, giving
  // 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, CalendarTime& t) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.Day = int(doy - (153 * mp + 2) / 5 + 1);
  t.Month = int(mp < 10 ? mp + 3 : mp - 9);
  t.Year = int(yoe + era * 400 + (t.Month <= 2));
}

// Every byte is checked as a digit first, so a sign or blank inside a field is rejected rather
// than read by from_chars.
bool Number(std::string_view text, size_t at, size_t digits, int& out) {
  if (at + digits > text.size()) return false;
  for (size_t i = at; i < at + digits; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  std::from_chars(text.data() + at, text.data() + at + digits, out);
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

CalendarTime AddSeconds(const CalendarTime& t, int64_t seconds) {
  int64_t total = DaysFromCivil(t.Year, t.Month, t.Day) * 86400 + t.Hour * 3600 + t.Minute * 60 +
                  t.Second + seconds;
  // Floor division, so times before 1970 still leave rest in 0..86399: a total of -1 gives days -1
  // and rest 86399, that is 23:59:59 on 1969-12-31.
  int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  int64_t rest = total - days * 86400;
  CalendarTime out;
  CivilFromDays(days, out);
  out.Hour = int(rest / 3600);
  out.Minute = int(rest / 60 % 60);
  out.Second = int(rest % 60);
  return out;
}

std::optional<CalendarTime> ParseCalendarTime(std::string_view text) {
  CalendarTime t;
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' ||
      (text[10] != 'T' && text[10] != ' ') || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  if (!Number(text, 0, 4, t.Year) || !Number(text, 5, 2, t.Month) || !Number(text, 8, 2, t.Day) ||
      !Number(text, 11, 2, t.Hour) || !Number(text, 14, 2, t.Minute) ||
      !Number(text, 17, 2, t.Second))
    return std::nullopt;
  if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Day > DaysInMonth(t.Year, t.Month) ||
      t.Hour > 23 || t.Minute > 59 || t.Second > 59)
    return std::nullopt;
  return t;
}

}  // namespace hotaru
