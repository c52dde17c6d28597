// Clock is the host's time: the local date and time of day for the texts that the
// report and the error log carry, and an elapsed-time clock with sleep for the
// timed holds of the screen.
#pragma once

#include <cstdint>

namespace quillbay {

struct ClockReading {
  int year = 1980;  // four digits
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;
  int second = 0;
  int hundredths = 0;  // 0 to 99
};

class Clock {
 public:
  Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;
  virtual ~Clock() = default;

  // The local date and time of day.
  virtual ClockReading now() = 0;
  // Microseconds on a clock that only moves forward, from an arbitrary origin.
  virtual std::int64_t elapsedMicros() = 0;
  // Sleeps for about the given time; may return early (on a signal).
  virtual void sleepMicros(std::int64_t micros) = 0;
};

}  // namespace quillbay
