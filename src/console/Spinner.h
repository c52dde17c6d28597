// Spinner is the turning character of a progress line: a counter that runs 1, 2,
// 3, 4, 1, ... and shows "-", "\", "|", "/". It starts at 0 and is never reset.
#pragma once

namespace quillbay {

class Spinner {
 public:
  // Advances the counter and returns the character for its new value.
  char step() {
    value_ = (value_ & 3) + 1;
    return "-\\|/"[value_ - 1];
  }
  int value() const { return value_; }

 private:
  int value_ = 0;
};

}  // namespace quillbay
