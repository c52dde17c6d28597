/*
 * Keeps a date as one count of days and converts at the edges: of() and parse() go through
 * serialOf(), while text(), shortDate() and day() go back through fields(). The two conversions
 * are inverses that share the March-based year and the shift of 719468 days, so a change to one
 * needs the matching change in the other.
 */
#include "history/CivilDate.h"

#include <cstdio>

#include "report/ClockText.h"

namespace quillbay {

namespace {

bool isLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must be 1 to 12, as it indexes the table.
int daysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

// Days from 1970-01-01 of a proleptic Gregorian date, counted in eras of 400
// years that start on 1 March, so that a leap day ends its year.
std::int64_t CivilDate::serialOf(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division rounds toward zero, so negative years are shifted first to round down: year -1 falls
  // in era -1 as its year 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 is the number of days before month m: 31
  // for April, 61 for May, 306 for January.
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate::Fields CivilDate::fields() const {
  const std::int64_t z = serial_ + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t dayOfEra = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters only on an era's final
  // day, 146096, which would otherwise give year 400 instead of 399.
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

CivilDate CivilDate::of(const ClockReading& reading) {
  return CivilDate(serialOf(reading.year, reading.month, reading.day));
}

std::optional<CivilDate> CivilDate::parse(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int values[3] = {0, 0, 0};
  const std::size_t starts[3] = {0, 5, 8};
  const std::size_t lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    for (std::size_t k = 0; k < lengths[i]; ++k) {
      const char c = text[starts[i] + k];
      if (c < '0' || c > '9') return std::nullopt;
      values[i] = values[i] * 10 + (c - '0');
    }
  }
  // The month is tested before daysIn() uses it. 2028-02-29 passes, 2027-02-29 does not.
  if (values[1] < 1 || values[1] > 12 || values[2] < 1 || values[2] > daysIn(values[0], values[1]))
    return std::nullopt;
  return CivilDate(serialOf(values[0], values[1], values[2]));
}

std::string CivilDate::text() const {
  const Fields f = fields();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", f.year % 10000, f.month, f.day);
  return buffer;
}

std::string CivilDate::shortDate() const {
  const Fields f = fields();
  ClockReading reading;
  reading.year = f.year;
  reading.month = f.month;
  reading.day = f.day;
  return ClockText::shortDate(reading);
}

// Month and year ends need no care here, since fields() works them out from the new count.
CivilDate CivilDate::plusDays(std::int64_t days) const { return CivilDate(serial_ + days); }

int CivilDate::day() const { return fields().day; }

}  // namespace quillbay
