// CivilDate is a day of the Gregorian calendar, as the history keeps a night's
// date ("2027-01-04"): read from and written as that text, moved by whole days,
// and shown as the report's header shows a date ("01-04-27").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/Clock.h"

namespace quillbay {

class CivilDate {
 public:
  // The date of a clock reading.
  static CivilDate of(const ClockReading& reading);
  // "YYYY-MM-DD"; nothing for any other text or a day that does not exist.
  static std::optional<CivilDate> parse(std::string_view text);

  // "YYYY-MM-DD".
  std::string text() const;
  // "mm-dd-yy", as the report's header writes a date.
  std::string shortDate() const;
  // The date days later (earlier when negative).
  CivilDate plusDays(std::int64_t days) const;
  // The day of the month, 1 to 31.
  int day() const;
  std::int64_t serial() const { return serial_; }
  bool operator==(const CivilDate&) const = default;

 private:
  explicit CivilDate(std::int64_t serial) : serial_(serial) {}
  struct Fields {
    int year;
    int month;
    int day;
  };
  static std::int64_t serialOf(int year, int month, int day);
  Fields fields() const;

  std::int64_t serial_;  // days since 1970-01-01
};

}  // namespace quillbay
