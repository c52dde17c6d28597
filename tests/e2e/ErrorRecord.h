// What the end-to-end tests know of a QUILLBAY.ERR record: a line with the date
// and the time in their zones and the message, then 79 dashes, each line ended
// by CR LF. The date and time are the run's own, so a digit stands for each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillbay {

// The zones before the message; 'd' is any digit.
inline constexpr std::string_view kRecordDate = "dd-dd-dd      dd:dd         ";

// Whether bytes, however few, are where a record with text after its date
// begins: the date's form, then the text.
inline bool beginsLike(std::string_view bytes, std::string_view text) {
  if (bytes.size() > kRecordDate.size() + text.size()) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i >= kRecordDate.size()) {
      if (bytes[i] != text[i - kRecordDate.size()]) return false;
    } else if (kRecordDate[i] == 'd' ? !(bytes[i] >= '0' && bytes[i] <= '9')
                                     : bytes[i] != kRecordDate[i]) {
      return false;
    }
  }
  return true;
}

// The text of a whole record after its date.
inline std::string recordAfterDate(std::string_view message) {
  return std::string(message) + "\r\n" + std::string(79, '-') + "\r\n";
}

// Whether a line, without its line end, is a record's first line.
inline bool isDatedLine(std::string_view line, std::string_view message) {
  return line.size() == kRecordDate.size() + message.size() && beginsLike(line, message);
}

// Whether bytes are the start of a record with this message, or a whole one.
inline bool startsARecord(std::string_view bytes, std::string_view message) {
  return beginsLike(bytes, recordAfterDate(message));
}

// Whether bytes are exactly one whole record with this message.
inline bool isRecord(std::string_view bytes, std::string_view message) {
  const std::string text = recordAfterDate(message);
  return bytes.size() == kRecordDate.size() + text.size() && beginsLike(bytes, text);
}

}  // namespace quillbay
