// Cell is one character cell of the 80 x 25 text screen: a code page 437 glyph
// byte and its colour. Grid is the whole screen, rows and columns counted from 1
// by Screen and stored from 0 here.
#pragma once

#include <array>

#include "console/Colour.h"

namespace quillbay {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;

struct Cell {
  unsigned char glyph = ' ';
  Colour colour;

  friend bool operator==(const Cell&, const Cell&) = default;
};

using Grid = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

}  // namespace quillbay
