// SilentProgress is the Progress of a run that paints no screen: every call
// does nothing.
#pragma once

#include <string_view>

#include "host/Progress.h"

namespace quillbay {

class SilentProgress final : public Progress {
 public:
  void show(std::string_view) override {}
  void tick() override {}
  void advance(std::uint64_t) override {}
  void markDone() override {}
};

}  // namespace quillbay
