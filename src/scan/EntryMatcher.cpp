#include "scan/EntryMatcher.h"

#include <algorithm>
#include <cstddef>

namespace quillbay {

namespace {

constexpr std::string_view kUploadWord = "UPLOADED";
// Positions are counted from 1, as the log's columns are.
constexpr std::size_t kLastUploadEnd = 36;
constexpr std::size_t kFirstUploadEnd = 27;
constexpr std::size_t kLastBracket = 27;
constexpr std::size_t kFirstBracket = 18;
constexpr std::size_t kOpenBracket = 14;

}  // namespace

EntryMatcher::Verdict EntryMatcher::classifyMarked(std::string_view line) const {
  if (line.size() < kShortestEntry) return {Kind::NearMiss, {}};

  // "UPLOADED" ending anywhere from 27 to 36 marks an upload; a window that
  // would run past the line is not compared.
  const std::uint64_t upload = word(kUploadWord.data());
  const std::size_t lastEnd = std::min(kLastUploadEnd, line.size());
  for (std::size_t end = kFirstUploadEnd; end <= lastEnd; ++end) {
    if (word(line.data() + end - kUploadWord.size()) == upload) return {Kind::Upload, {}};
  }

  // The rightmost "]" from 27 down to 18 closes the name.
  for (std::size_t close = kLastBracket; close >= kFirstBracket; --close) {
    if (close > line.size() || line[close - 1] != ']') continue;
    if (line[kOpenBracket - 1] != '[') return {Kind::NearMiss, {}};
    return {Kind::Entry, line.substr(kOpenBracket, close - kOpenBracket - 1)};
  }
  return {Kind::NearMiss, {}};
}

}  // namespace quillbay
