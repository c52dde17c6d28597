// TickCounter is a display double for tests that counts the turns of the
// spinners of the status lines: every time the spinner cell of a row
// changes to a spinner face, that row has ticked once.
#pragma once

#include <array>

#include "console/ProgressLine.h"
#include "console/ScreenOutput.h"

namespace quillbay {

class TickCounter : public ScreenOutput {
 public:
  void changed(const Grid& cells, int, int) override {
    for (int row = 0; row < kScreenRows; ++row) {
      const unsigned char glyph = cells[row][ProgressLine::kSpinnerColumn - 1].glyph;
      const bool face = glyph == '-' || glyph == '\\' || glyph == '|' || glyph == '/';
      if (face && glyph != last_[row]) ++ticks_[row];
      last_[row] = glyph;
    }
  }
  void present(const Grid&, int, int) override {}

  // Ticks seen so far on a screen row (counted from 1).
  int ticks(int row) const { return ticks_[row - 1]; }

 private:
  std::array<int, kScreenRows> ticks_{};
  std::array<unsigned char, kScreenRows> last_{};
};

}  // namespace quillbay
