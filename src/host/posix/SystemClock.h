// SystemClock is the real Clock: the local date and time of day from the host's
// calendar clock, and elapsed time and sleeps on its monotonic clock, so that a
// hold does not follow changes to the time of day.
#pragma once

#include <cstdint>

#include "host/Clock.h"

namespace quillbay {

class SystemClock : public Clock {
 public:
  SystemClock() = default;

  // Raises a Failure when the host cannot give the local time.
  ClockReading now() override;
  std::int64_t elapsedMicros() override;
  // One sleep of the given time; returns early when a signal arrives, and at
  // once for zero or less.
  void sleepMicros(std::int64_t micros) override;
};

}  // namespace quillbay
