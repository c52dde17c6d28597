// EntryMatcher recognises a file download in one activity-log line by fixed
// character positions: the marker "      * File" at 1-12, no "UPLOADED" ending at
// 27-36, the closing bracket at 27 down to 18 and "[" at 14. A line with the
// marker that is no entry is told apart as an upload (rejected by the
// "UPLOADED" test) or a near miss (every other reason).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillbay {

class EntryMatcher {
 public:
  enum class Kind { Other, Entry, Upload, NearMiss };
  struct Verdict {
    Kind kind = Kind::Other;
    std::string_view name;  // the downloaded file's name for an Entry, a view into the line
  };

  // What the line is: an entry with its name (a view into line), an upload, a
  // near miss, or a line without the marker. Reads nothing beyond the line and
  // keeps nothing.
  Verdict classify(std::string_view line) const {
    // Most lines are turned away by their first eight bytes, the rest of the
    // lines without the marker by the next four, each read as one word.
    if (line.size() < kMarkerLength || word(line.data()) != kMarkerHead ||
        quarter(line.data() + 8) != kMarkerTail) {
      return {};
    }
    // The tests after the marker read a fixed stretch of the line, so a line
    // shorter than that is looked at in a copy with room behind it.
    char padded[kLookAhead] = {};
    std::memcpy(padded, line.data(), std::min(line.size(), kLookAhead));
    Verdict verdict = classifyMarked(padded, line.size());
    if (verdict.kind == Kind::Entry) {
      verdict.name =
          line.substr(static_cast<std::size_t>(verdict.name.data() - padded), verdict.name.size());
    }
    return verdict;
  }
  // The bytes from a line's start that classifyPadded() may read.
  static constexpr std::size_t kLookAhead = 36;
  // classify() for a line whose first kLookAhead bytes can be read even when it
  // is shorter (what lies past its end does not count). The line's length and
  // its first twelve bytes are weighed in one test, not one after another:
  // where most lines begin with blanks, the processor would often guess the
  // second test wrong.
  Verdict classifyPadded(std::string_view line) const {
    const std::uint64_t differs = (word(line.data()) ^ kMarkerHead) |
                                  (quarter(line.data() + 8) ^ kMarkerTail) |
                                  std::uint64_t{line.size() < kMarkerLength};
    if (differs != 0) return {};
    return classifyMarked(line.data(), line.size());
  }

 private:
  static constexpr std::size_t kShortestEntry = 18;
  static constexpr std::size_t kMarkerLength = 12;
  // The first eight bytes of the marker, "      * ", as the word word() reads.
  static constexpr std::uint64_t kMarkerHead =
      std::bit_cast<std::uint64_t>(std::array<char, 8>{' ', ' ', ' ', ' ', ' ', ' ', '*', ' '});

  // The last four bytes of the marker, "File", as quarter() reads them.
  static constexpr std::uint32_t kMarkerTail =
      std::bit_cast<std::uint32_t>(std::array<char, 4>{'F', 'i', 'l', 'e'});

  static std::uint64_t word(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  static std::uint32_t quarter(const char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  // The rest of the tests for a line of size bytes, 12 or more, that begins
  // with the marker "      * File" at bytes, which can be read for kLookAhead
  // bytes.
  Verdict classifyMarked(const char* bytes, std::size_t size) const;
};

}  // namespace quillbay
