#include "run/NameWarnings.h"

#include <algorithm>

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
