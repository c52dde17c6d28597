// What the end-to-end tests know of the files a run writes whose bytes hold the
// run's own clock: a QUILLBAY.ERR record (a line with the date and the time in
// their zones and the message, then 79 dashes, each line ended by CR LF, a digit
// standing for each of the clock's) and the report's two clock texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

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

// The report with its two clock texts (the date of the header, the start time
// of the footer) blanked out, since runs may straddle a minute.
inline std::string withoutClockTexts(std::string report) {
  using Around = std::pair<std::string_view, std::string_view>;
  for (const auto& [before, after] :
       {Around{"downloaded on ", " from:"}, Around{"downloaded as of ", "\r\n"}}) {
    std::size_t start = report.find(before);
    if (start == std::string::npos) continue;
    start += before.size();
    std::size_t end = report.find(after, start);
    if (end != std::string::npos) report.replace(start, end - start, "#");
  }
  return report;
}

}  // namespace quillbay
