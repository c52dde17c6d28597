// Feeds any line to EntryMatcher::examine and checks the answer against the
// position rules written out plainly here: the marker at 1-12, no "UPLOADED"
// ending at 36 down to 27, the rightmost "]" from 27 down to 18, "[" at 14. The
// line lives in a buffer of exactly its own size, so a read past its end is
// caught by AddressSanitizer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "scan/EntryMatcher.h"

namespace {

// The byte at a position counted from 1; nothing (-1) past the end of the line.
int at(std::string_view line, std::size_t position) {
  return position <= line.size() ? static_cast<unsigned char>(line[position - 1]) : -1;
}

bool holds(std::string_view line, std::size_t first, std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (at(line, first + i) != static_cast<unsigned char>(word[i])) return false;
  return true;
}

// "UPLOADED" ends somewhere from 36 down to 27.
bool uploaded(std::string_view line) {
  for (std::size_t end = 36; end >= 27; --end)
    if (holds(line, end - 7, "UPLOADED")) return true;
  return false;
}

std::optional<std::string_view> expected(std::string_view line) {
  if (!holds(line, 1, "      * File") || uploaded(line)) return std::nullopt;
  std::size_t close = 0;
  for (std::size_t p = 27; p >= 18 && close == 0; --p)
    if (at(line, p) == ']') close = p;
  if (close == 0 || at(line, 14) != '[') return std::nullopt;
  return line.substr(14, close - 15);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::unique_ptr<char[]> copy(new char[size]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  std::string_view line(copy.get(), size);

  using Kind = quillbay::EntryMatcher::Kind;
  quillbay::EntryMatcher matcher;
  const quillbay::EntryMatcher::Verdict verdict = matcher.classify(line);
  std::optional<std::string_view> got;
  if (verdict.kind == Kind::Entry) got = verdict.name;
  std::optional<std::string_view> want = expected(line);
  if (got.has_value() != want.has_value()) std::abort();
  if (got) {
    // The name is a view into the line itself, between the brackets.
    if (got->data() != want->data() || got->size() != want->size()) std::abort();
    if (got->size() < 3 || got->size() > 12) std::abort();
  }
  // The other marker lines are told apart by the upload test alone.
  const Kind kind = !holds(line, 1, "      * File") ? Kind::Other
                    : want                          ? Kind::Entry
                    : uploaded(line)                ? Kind::Upload
                                                    : Kind::NearMiss;
  if (verdict.kind != kind) std::abort();
  // The padded test gives the same verdict whatever lies behind the line, here
  // the bytes that would make a marker, an upload or an entry of it.
  constexpr std::size_t kAhead = quillbay::EntryMatcher::kLookAhead;
  constexpr std::string_view kTrap = "      * File [GAMES.ZIP]xUPLOADED]]]]";
  static_assert(kTrap.size() >= kAhead);
  std::unique_ptr<char[]> padded(new char[size + kAhead]);
  if (size > 0) std::memcpy(padded.get(), data, size);
  const std::size_t skip = std::min(size, kAhead);
  std::memcpy(padded.get() + size, kTrap.data() + skip, kAhead - skip);
  std::memset(padded.get() + size + kAhead - skip, ']', skip);
  const quillbay::EntryMatcher::Verdict fromPadded =
      matcher.classifyPadded(std::string_view(padded.get(), size));
  if (fromPadded.kind != verdict.kind || fromPadded.name.size() != verdict.name.size()) {
    std::abort();
  }
  // Nothing is kept between lines: the same line gives the same answer again.
  const quillbay::EntryMatcher::Verdict again = matcher.classify(line);
  if (again.kind != verdict.kind || again.name != verdict.name) std::abort();
  return 0;
}
