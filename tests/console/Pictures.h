// Expected screen pictures for the console tests, painted cell by cell from the
// layout of the title window, the status window and the box, independently of
// the drawing code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "console/Cell.h"
#include "console/TitleWindow.h"
#include "host/Version.h"

namespace quillbay::pictures {

inline void paint(Grid& grid, int row, int fromColumn, int toColumn, unsigned char glyph,
                  Colour colour) {
  for (int c = fromColumn; c <= toColumn; ++c) grid[row - 1][c - 1] = Cell{glyph, colour};
}

inline void text(Grid& grid, int row, int column, std::string_view words, Colour colour) {
  for (char byte : words) {
    grid[row - 1][column - 1] = Cell{static_cast<unsigned char>(byte), colour};
    ++column;
  }
}

// The box of rows 9-17, columns 10-72, in frame colour f on b, with its shadow.
inline void box(Grid& grid, int f, int b) {
  const Colour frame{static_cast<std::uint8_t>(f), static_cast<std::uint8_t>(b)};
  const Colour shadow{0, static_cast<std::uint8_t>(b)};
  for (int row = 9; row <= 17; ++row) {
    const bool rule = row == 9 || row == 17;
    paint(grid, row, 10, 72, ' ', frame);
    paint(grid, row, 12, 70, rule ? 0xCD : ' ', frame);
    paint(grid, row, 11, 11, row == 9 ? 0xD5 : row == 17 ? 0xD4 : 0xB3, frame);
    paint(grid, row, 71, 71, row == 9 ? 0xB8 : row == 17 ? 0xBE : 0xB3, frame);
    if (row >= 10) paint(grid, row, 73, 74, 0xDB, shadow);
  }
  paint(grid, 18, 12, 74, 0xDB, shadow);
}

// The screen right after resetTo(11, 0) and TitleWindow::draw().
inline Grid startup() {
  Grid grid;
  for (int row = 1; row <= 25; ++row) paint(grid, row, 1, 80, ' ', Colour{11, 0});
  for (int row = 1; row <= 23; ++row) paint(grid, row, 1, 79, 0xFF, Colour{5, 5});
  const Colour gold{14, 5};
  for (int row : {1, 21}) {
    paint(grid, row, 1, 79, 0xCD, gold);
    paint(grid, row, 1, 1, 0xC9, gold);
    paint(grid, row, 79, 79, 0xBB, gold);
  }
  for (int row : {5, 23}) {
    paint(grid, row, 1, 79, 0xCD, gold);
    paint(grid, row, 1, 1, 0xC8, gold);
    paint(grid, row, 79, 79, 0xBC, gold);
  }
  for (int row : {2, 3, 4, 22}) {
    paint(grid, row, 1, 1, 0xBA, gold);
    paint(grid, row, 79, 79, 0xBA, gold);
  }
  text(grid, 2, 28, "QUILLBAY  version " QUILLBAY_VERSION, Colour{15, 5});
  text(grid, 3, 26, "FREE Public Domain Utility", Colour{11, 5});
  text(grid, 4, 10, TitleWindow::kOwnerNotice, Colour{7, 5});
  text(grid, 22, 7, TitleWindow::kContactLine, Colour{0, 5});
  for (int row = 6; row <= 20; ++row) paint(grid, row, 1, 79, 0xB2, Colour{5, 0});
  box(grid, 1, 7);
  return grid;
}

// Compares two grids cell by cell and names the first few cells that differ.
inline ::testing::AssertionResult sameCells(const Grid& expected, const Grid& actual) {
  std::string report;
  int differences = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& e = expected[r][c];
      const Cell& a = actual[r][c];
      if (e == a) continue;
      if (++differences <= 8) {
        report += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                  ": expected " + std::to_string(e.glyph) + " in " +
                  std::to_string(e.colour.foreground) + " on " +
                  std::to_string(e.colour.background) + ", got " + std::to_string(a.glyph) +
                  " in " + std::to_string(a.colour.foreground) + " on " +
                  std::to_string(a.colour.background) + "\n";
      }
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " cells differ\n" << report;
}

}  // namespace quillbay::pictures
