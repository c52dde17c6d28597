// Spinner is the turning character of a progress line: a counter that runs 1, 2,
// 3, 4, 1, ... and shows "-", "\", "|", "/". It starts at 0 and is never reset.
#pragma once

#include <cstdint>

namespace quillbay {

class Spinner {
 public:
  // Advances the counter and returns the character for its new value.
  char step() {
    value_ = (value_ & 3) + 1;
    return face();
  }
  // Advances the counter by steps steps at once; returns the character for its
  // new value (the current one when steps is 0).
  char step(std::uint64_t steps) {
    if (steps != 0)
      value_ = static_cast<int>((static_cast<std::uint64_t>(value_) + steps - 1) % 4) + 1;
    return face();
  }
  int value() const { return value_; }

 private:
  char face() const { return value_ == 0 ? ' ' : "-\\|/"[value_ - 1]; }

  int value_ = 0;
};

}  // namespace quillbay
