// EntryMatcher recognises a file download in one activity-log line by fixed
// character positions: the marker "      * File" at 1-12, no "UPLOADED" ending at
// 27-36, the closing bracket at 27 down to 18 and "[" at 14.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace quillbay {

class EntryMatcher {
 public:
  // The downloaded file's name (a view into line) when the line is a download
  // entry; nothing otherwise. Reads nothing beyond the line and keeps nothing.
  std::optional<std::string_view> examine(std::string_view line) const {
    // Most lines are turned away by their first eight bytes, read as one word.
    if (line.size() < kShortestEntry || word(line.data()) != kMarkerHead) return std::nullopt;
    return examineMarked(line);
  }

 private:
  static constexpr std::size_t kShortestEntry = 18;
  // The first eight bytes of the marker, "      * ", as the word word() reads.
  static constexpr std::uint64_t kMarkerHead =
      std::bit_cast<std::uint64_t>(std::array<char, 8>{' ', ' ', ' ', ' ', ' ', ' ', '*', ' '});

  static std::uint64_t word(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  // The rest of the tests for a line of 18 bytes or more that begins "      * ".
  std::optional<std::string_view> examineMarked(std::string_view line) const;
};

}  // namespace quillbay
