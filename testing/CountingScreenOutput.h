// CountingScreenOutput is a screen output that only counts the changes it is
// handed, so that a benchmark measures the screen's own work.
#pragma once

#include <cstdint>

#include "console/ScreenOutput.h"

namespace quillbay {

class CountingScreenOutput : public ScreenOutput {
 public:
  void changed(const Grid& cells, int, int) override {
    ++calls_;
    // Read a cell, so that the screen's writes cannot be optimised away.
    sink_ = cells[12][65].glyph;
  }
  void present(const Grid&, int, int) override {}
  std::uint64_t calls() const { return calls_; }

 private:
  std::uint64_t calls_ = 0;
  volatile unsigned char sink_ = 0;
};

}  // namespace quillbay
