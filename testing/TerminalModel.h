// TerminalModel plays an ECMA-48 terminal for the bytes the presenter sends:
// cursor placement, the SGR colours, clearing, and UTF-8 glyphs written with
// line wrap off; every other sequence is taken and ignored. A test feeds it what
// a recording sink kept and asks whether it shows a screen's grid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/Cell.h"

namespace quillbay {

class TerminalModel {
 public:
  struct Shown {
    std::string glyph = " ";  // UTF-8
    int foreground = -1;      // SGR number, -1 for the terminal's own colour
    int background = -1;
  };

  TerminalModel(int rows = kScreenRows, int columns = kScreenColumns);

  // Takes bytes as the terminal would; a sequence may continue in the next call.
  void take(std::string_view bytes);
  const Shown& at(int row, int column) const { return cells_[row - 1][column - 1]; }

  // Names the cells (the first few) where what the terminal shows differs from
  // grid, glyph or colour; empty when it shows exactly the grid.
  std::string differences(const Grid& grid) const;

 private:
  void sequence(char final, const std::string& parameters);
  void glyph(std::string utf8);

  int rows_;
  int columns_;
  std::vector<std::vector<Shown>> cells_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = -1;
  int background_ = -1;
  std::string partial_;  // an unfinished sequence or glyph
};

}  // namespace quillbay
