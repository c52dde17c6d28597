/*
 * Checks the date and time texts made from a clock reading. The fixture joins a settable clock to
 * the text builder; each case sets one reading and asks for all three texts.
 */
#include "report/ClockText.h"

#include <gtest/gtest.h>

#include "testing/FakeClock.h"

namespace quillbay {
namespace {

class ClockTextTest : public ::testing::Test {
 protected:
  FakeClock clock;
  ClockText text{clock};
};

// 13:59:59.50 rounds to 14:00:00 and so reads 2:00pm, while 13:59:58.99 becomes 13:59:59 and the
// minute stays. In 12-hour form hour 0 and hour 12 both read 12, with am and pm telling them
// apart, and the hour has no leading zero.
TEST_F(ClockTextTest, BuildsTheTextsFromOneReadingRoundedToTheSecond) {
  struct Case {
    ClockReading reading;
    const char* shortDate;
    const char* time24;
    const char* time12;
  } cases[] = {
      {{1994, 6, 1, 0, 7, 10, 0}, "06-01-94", "00:07", "12:07am"},
      {{1994, 6, 1, 12, 0, 0, 0}, "06-01-94", "12:00", "12:00pm"},
      {{1994, 6, 1, 9, 5, 0, 0}, "06-01-94", "09:05", "9:05am"},
      {{1994, 6, 1, 23, 59, 0, 0}, "06-01-94", "23:59", "11:59pm"},
      {{1994, 6, 1, 1, 0, 0, 0}, "06-01-94", "01:00", "1:00am"},
      {{1994, 6, 1, 10, 30, 0, 0}, "06-01-94", "10:30", "10:30am"},
      {{1994, 6, 1, 11, 59, 0, 0}, "06-01-94", "11:59", "11:59am"},
      {{1994, 6, 1, 13, 0, 0, 0}, "06-01-94", "13:00", "1:00pm"},
      {{1994, 6, 1, 22, 15, 0, 0}, "06-01-94", "22:15", "10:15pm"},
      // 50 hundredths or more advance the time a second, with carries.
      {{1994, 6, 1, 13, 59, 59, 50}, "06-01-94", "14:00", "2:00pm"},
      {{1994, 6, 1, 13, 59, 59, 49}, "06-01-94", "13:59", "1:59pm"},
      {{1994, 6, 1, 13, 58, 59, 99}, "06-01-94", "13:59", "1:59pm"},
      {{1994, 6, 1, 11, 59, 59, 50}, "06-01-94", "12:00", "12:00pm"},
      {{1994, 6, 1, 13, 59, 58, 99}, "06-01-94", "13:59", "1:59pm"},
      // The date does not move with the rounding.
      {{1994, 12, 31, 23, 59, 59, 50}, "12-31-94", "00:00", "12:00am"},
      {{2005, 3, 7, 8, 0, 0, 0}, "03-07-05", "08:00", "8:00am"},
      {{2000, 1, 9, 0, 0, 0, 0}, "01-09-00", "00:00", "12:00am"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time24);
    clock.set(c.reading);
    EXPECT_EQ(text.shortDate(), c.shortDate);
    EXPECT_EQ(text.time24(), c.time24);
    EXPECT_EQ(text.time12(), c.time12);
  }
  // One reading for each text: 17 cases with 3 texts give 51. A method that read the clock twice
  // could mix two moments.
  EXPECT_EQ(clock.readings(), 3 * static_cast<int>(std::size(cases)));
}

}  // namespace
}  // namespace quillbay
