#include "report/ClockText.h"

namespace quillbay {

namespace {

void appendTwoDigits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

struct HourMinute {
  int hour;
  int minute;
};

// The time of day to the nearest second: 50 hundredths or more advance it one
// second, carrying into minutes and hours; 23:59:59.50 becomes 00:00. The date
// stays as read.
HourMinute roundedTime(const ClockReading& reading) {
  HourMinute time{reading.hour, reading.minute};
  if (reading.hundredths >= 50 && reading.second == 59) {
    if (++time.minute == 60) {
      time.minute = 0;
      if (++time.hour == 24) time.hour = 0;
    }
  }
  return time;
}

}  // namespace

std::string ClockText::shortDate() { return shortDate(clock_.now()); }
std::string ClockText::time24() { return time24(clock_.now()); }
std::string ClockText::time12() { return time12(clock_.now()); }

std::string ClockText::shortDate(const ClockReading& reading) {
  std::string text;
  appendTwoDigits(text, reading.month);
  text += '-';
  appendTwoDigits(text, reading.day);
  text += '-';
  appendTwoDigits(text, reading.year % 100);
  return text;
}

std::string ClockText::time24(const ClockReading& reading) {
  const HourMinute time = roundedTime(reading);
  std::string text;
  appendTwoDigits(text, time.hour);
  text += ':';
  appendTwoDigits(text, time.minute);
  return text;
}

std::string ClockText::time12(const ClockReading& reading) {
  const HourMinute time = roundedTime(reading);
  // Hour 0 is 12 am and hour 12 is 12 pm.
  const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
  std::string text = std::to_string(hour);
  text += ':';
  appendTwoDigits(text, time.minute);
  text += time.hour < 12 ? "am" : "pm";
  return text;
}

}  // namespace quillbay
