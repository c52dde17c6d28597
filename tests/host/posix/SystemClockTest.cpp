/*
 * Compares the real clock with the C library's time and checks that sleeping moves the elapsed
 * counter on by at least the time asked.
 */
#include "host/posix/SystemClock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace quillbay {
namespace {

TEST(SystemClockTest, NowIsTheLocalTimeOfDay) {
  SystemClock clock;
  time_t before = ::time(nullptr);
  ClockReading reading = clock.now();
  time_t after = ::time(nullptr);

  tm local{};
  // tm counts years from 1900 and months from 0, so March 1992 becomes 92 and 2.
  local.tm_year = reading.year - 1900;
  local.tm_mon = reading.month - 1;
  local.tm_mday = reading.day;
  local.tm_hour = reading.hour;
  local.tm_min = reading.minute;
  local.tm_sec = reading.second;
  // A negative value lets mktime work out daylight saving itself.
  local.tm_isdst = -1;
  time_t read = ::mktime(&local);
  EXPECT_GE(read, before);
  EXPECT_LE(read, after);
  EXPECT_GE(reading.hundredths, 0);
  EXPECT_LE(reading.hundredths, 99);
}

TEST(SystemClockTest, SleepMovesTheElapsedClockOn) {
  SystemClock clock;
  std::int64_t start = clock.elapsedMicros();
  clock.sleepMicros(20'000);
  std::int64_t slept = clock.elapsedMicros() - start;
  EXPECT_GE(slept, 20'000);
  EXPECT_LT(slept, 2'000'000);
  // Zero and negative sleeps have to return without moving the counter back.
  clock.sleepMicros(0);
  clock.sleepMicros(-5);
  EXPECT_GE(clock.elapsedMicros(), start + slept);
}

}  // namespace
}  // namespace quillbay
