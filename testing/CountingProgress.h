// CountingProgress is a Progress double that shows nothing and counts each
// call, for tests of the phases that report progress.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/Progress.h"

namespace quillbay {

class CountingProgress final : public Progress {
 public:
  void show(std::string_view name) override {
    shown = name;
    ++shows;
    ++ticks;
  }
  void tick() override { ++ticks; }
  void advance(std::uint64_t units) override { ticks += static_cast<int>(units); }
  void markDone() override { ++marks; }

  std::string shown;  // the name of the last show
  int shows = 0;
  int ticks = 0;  // a show counts as a tick, as on the screen
  int marks = 0;
};

}  // namespace quillbay
