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

EntryMatcher::Verdict EntryMatcher::classifyMarked(const char* bytes, std::size_t size) const {
  if (size < kShortestEntry) return {Kind::NearMiss, {}};

  // "UPLOADED" ending anywhere from 27 to 36 marks an upload; a window that
  // would run past the line does not count. All ten are compared, without a
  // branch between them.
  static_assert(kLastUploadEnd <= kLookAhead);
  const std::uint64_t upload = word(kUploadWord.data());
  bool uploaded = false;
  for (std::size_t end = kFirstUploadEnd; end <= kLastUploadEnd; ++end) {
    uploaded |= (end <= size) & (word(bytes + end - kUploadWord.size()) == upload);
  }
  if (uploaded) return {Kind::Upload, {}};

  // The rightmost "]" from 27 down to 18 closes the name opened by the "[" at
  // 14; without that "[" no "]" makes an entry.
  if (bytes[kOpenBracket - 1] != '[') return {Kind::NearMiss, {}};
  for (std::size_t close = std::min(kLastBracket, size); close >= kFirstBracket; --close) {
    if (bytes[close - 1] == ']') {
      return {Kind::Entry, std::string_view(bytes + kOpenBracket, close - kOpenBracket - 1)};
    }
  }
  return {Kind::NearMiss, {}};
}

}  // namespace quillbay
