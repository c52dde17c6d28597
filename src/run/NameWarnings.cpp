#include "run/NameWarnings.h"

#include <algorithm>
#include <cstring>

#include "run/RunWarning.h"

namespace quillbay {

namespace {

constexpr NameWarnings::Kind kKinds[] = {NameWarnings::Kind::AtSign, NameWarnings::Kind::Control};

}  // namespace

bool NameWarnings::holds(Kind kind, std::string_view name) {
  switch (kind) {
    case Kind::AtSign:
      return name.find('@') != std::string_view::npos;
    case Kind::Control:
      return std::any_of(name.begin(), name.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 32; });
  }
  return false;
}

bool NameWarnings::callsForWarning(std::string_view name) {
  // A byte below 32, or an "@" (a byte that is zero once XORed with "@"), sets
  // the high bit of its lane in (x - 0x20 per lane) & ~x, or in
  // (y - 0x01 per lane) & ~y, for each window x of eight bytes: the name's
  // first eight bytes and so on, the last window overlapping the one before,
  // or a shorter name followed by letters.
  constexpr std::uint64_t kLanes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const auto calls = [](std::uint64_t x) {
    const std::uint64_t y = x ^ (kLanes * '@');
    return ((((x - kLanes * 32) & ~x) | ((y - kLanes) & ~y)) & kHighBits) != 0;
  };
  std::uint64_t x = kLanes * 'A';
  if (name.size() < sizeof x) {
    std::memcpy(&x, name.data(), name.size());
    return calls(x);
  }
  for (std::size_t at = 0;; at += sizeof x) {
    if (at + sizeof x > name.size()) at = name.size() - sizeof x;
    std::memcpy(&x, name.data() + at, sizeof x);
    if (calls(x)) return true;
    if (at + sizeof x == name.size()) return false;
  }
}

void NameWarnings::warnAbout(std::string_view name) {
  for (const Kind kind : kKinds) {
    if (!holds(kind, name)) continue;
    Given& given = given_[static_cast<std::size_t>(kind)];
    if (std::find(given.names.begin(), given.names.end(), name) != given.names.end()) continue;
    if (given.names.size() == kShown) {
      ++given.more;
      continue;
    }
    given.names.emplace_back(name);
    warn_(RunWarning::name(kind, log_, name));
  }
}

void NameWarnings::finish() {
  if (finished_) return;
  finished_ = true;
  for (const Kind kind : kKinds) {
    const Given& given = given_[static_cast<std::size_t>(kind)];
    if (given.more > 0) warn_(RunWarning::namesLeftOut(kind, given.more));
  }
}

}  // namespace quillbay
