/*
 * Reads the host's clocks: the calendar clock, split into local date and time fields, and the
 * monotonic clock for measuring spans.
 */
#include "host/posix/SystemClock.h"

#include <time.h>

#include <cerrno>

#include "host/Failure.h"

namespace quillbay {

ClockReading SystemClock::now() {
  timespec stamp{};
  if (::clock_gettime(CLOCK_REALTIME, &stamp) != 0)
    throw Failure("read the clock", HostError{errno});
  tm local{};
  if (::localtime_r(&stamp.tv_sec, &local) == nullptr)
    throw Failure("read the local time", HostError{errno});
  ClockReading reading;
  reading.year = local.tm_year + 1900;
  reading.month = local.tm_mon + 1;
  reading.day = local.tm_mday;
  reading.hour = local.tm_hour;
  reading.minute = local.tm_min;
  reading.second = local.tm_sec;
  // Cut, not rounded: 999,999,999 ns gives 99, so the field stays within 0 to 99.
  reading.hundredths = static_cast<int>(stamp.tv_nsec / 10'000'000);
  return reading;
}

std::int64_t SystemClock::elapsedMicros() {
  timespec stamp{};
  ::clock_gettime(CLOCK_MONOTONIC, &stamp);
  return static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000 + stamp.tv_nsec / 1'000;
}

void SystemClock::sleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(micros / 1'000'000);
  // The remainder is under one second, which nanosleep requires of tv_nsec: 2,500,000 micros
  // become 2 s and 500,000,000 ns.
  wait.tv_nsec = static_cast<long>(micros % 1'000'000 * 1'000);
  ::nanosleep(&wait, nullptr);
}

}  // namespace quillbay
