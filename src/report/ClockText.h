// ClockText makes the three clock texts the files carry: ShortDate "mm-dd-yy",
// Time24 "hh:mm" and Time12 "h:mmam". Each call reads the clock once.
#pragma once

#include <string>

#include "host/Clock.h"

namespace quillbay {

class ClockText {
 public:
  // clock must outlive this object.
  explicit ClockText(Clock& clock) : clock_(clock) {}

  // One reading of the clock, for texts made from it alone.
  ClockReading reading() { return clock_.now(); }
  std::string shortDate();
  std::string time24();
  std::string time12();

  // The same texts for a given reading.
  static std::string shortDate(const ClockReading& reading);
  static std::string time24(const ClockReading& reading);
  static std::string time12(const ClockReading& reading);

 private:
  Clock& clock_;
};

}  // namespace quillbay
