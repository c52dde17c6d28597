// EntryMatcher recognises a file download in one activity-log line by fixed
// character positions: the marker "      * File" at 1-12, no "UPLOADED" ending at
// 27-36, the closing bracket at 27 down to 18 and "[" at 14.
#pragma once

#include <optional>
#include <string_view>

namespace quillbay {

class EntryMatcher {
 public:
  // The downloaded file's name (a view into line) when the line is a download
  // entry; nothing otherwise. Reads nothing beyond the line and keeps nothing.
  std::optional<std::string_view> examine(std::string_view line) const;
};

}  // namespace quillbay
