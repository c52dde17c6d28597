// FakeClock is the test double for the host's clock: the time of day is whatever
// the test set, and a sleep returns at once after moving the elapsed clock on.
#pragma once

#include <cstdint>

#include "host/Clock.h"

namespace quillbay {

class FakeClock : public Clock {
 public:
  FakeClock() = default;
  explicit FakeClock(const ClockReading& reading) : reading_(reading) {}

  void set(const ClockReading& reading) { reading_ = reading; }
  // Moves the elapsed clock on without a sleep.
  void advanceMicros(std::int64_t micros) { elapsed_ += micros; }
  // Number of readings of the time of day, and the total time slept.
  int readings() const { return readings_; }
  std::int64_t sleptMicros() const { return slept_; }

  ClockReading now() override {
    ++readings_;
    return reading_;
  }
  std::int64_t elapsedMicros() override { return elapsed_; }
  void sleepMicros(std::int64_t micros) override {
    elapsed_ += micros;
    slept_ += micros;
  }

 private:
  ClockReading reading_;
  std::int64_t elapsed_ = 0;
  std::int64_t slept_ = 0;
  int readings_ = 0;
};

}  // namespace quillbay
