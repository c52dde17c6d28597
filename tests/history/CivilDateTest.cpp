/*
 * Checks that a date parses only when it is written as YYYY-MM-DD and the day exists, and that it
 * moves by days in either direction.
 */
#include "history/CivilDate.h"

#include <gtest/gtest.h>

namespace quillbay {
namespace {

TEST(CivilDateTest, DaysMoveAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* from;
    int days;
    const char* to;
  };
  // 2000 is a leap year and 1900 is not. From 2026-01-01, ten years hold 3652 days, so 3649 stops
  // three days before 2036.
  const Case cases[] = {
      {"2027-01-04", -6, "2026-12-29"}, {"2024-03-01", -1, "2024-02-29"},
      {"2023-03-01", -1, "2023-02-28"}, {"2000-02-28", 1, "2000-02-29"},
      {"1900-02-28", 1, "1900-03-01"},  {"2026-01-01", 3649, "2035-12-29"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CivilDate::parse(c.from)->plusDays(c.days).text(), c.to) << c.from;
  }
  EXPECT_EQ(CivilDate::parse("2005-03-07")->shortDate(), "03-07-05");
}

TEST(CivilDateTest, OnlyExistingDaysInTheirTextParse) {
  for (const char* text :
       {"2027-02-29", "2027-13-01", "2027-00-10", "2027-1-04", "20270104", "2027-01-0x", ""}) {
    EXPECT_FALSE(CivilDate::parse(text)) << text;
  }
  EXPECT_TRUE(CivilDate::parse("2028-02-29"));
}

}  // namespace
}  // namespace quillbay
