// Screen is the program's 80 x 25 colour text screen: a grid of cells, the
// current colour and the cursor, with the operations that write, wrap, tab,
// scroll and clear. It does no I/O of its own: after every operation it hands its
// state to the ScreenOutput. Rows and columns are counted from 1.
#pragma once

#include <cassert>
#include <cstdint>
#include <string_view>

#include "console/Cell.h"
#include "console/Colour.h"
#include "console/ScreenOutput.h"
#include "host/Clock.h"
#include "host/KeyWatch.h"
#include "host/StopFlag.h"

namespace quillbay {

class Screen {
 public:
  // output, clock and stop must outlive the screen. The screen starts with every cell
  // blank in 7 on 0, the current colour 7 on 0 and the cursor at row 1, column 1.
  Screen(ScreenOutput& output, Clock& clock, StopFlag& stop, KeyWatch& keys);
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  void clear();
  void setColour(int foreground, int background);
  void moveTo(int row, int column);
  void write(std::string_view text);
  void writeLine(std::string_view text);
  // setColour(foreground, background), moveTo(row, column) and writeLine(text),
  // leaving the same cells, cursor and colour, with one hand-over to the display.
  void writeLineAt(int row, int column, int foreground, int background, std::string_view text) {
    setColourQuietly(foreground, background);
    moveToQuietly(row, column);
    // A spinner's one byte, above the last text row: it always fits, and the
    // line end only moves down.
    if (text.size() == 1 && row < kTextRows) {
      cells_[row - 1][column - 1] = Cell{static_cast<unsigned char>(text[0]), colour_};
      row_ = row + 1;
      column_ = 1;
      changed();
      return;
    }
    writeLine(text);
  }
  void tabTo(int n);
  void resetTo(int foreground, int background);
  // Returns once more than the given seconds have passed on the elapsed clock,
  // or at once when the output is not shown (or stops being shown): true; or
  // as soon as a key has been typed: false. Raises Interrupted when the stop
  // flag is raised before or while it waits.
  bool hold(int seconds);

  const Grid& cells() const { return cells_; }
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int cursorRow() const { return row_; }
  // 81 when the cursor stands past column 80.
  int cursorColumn() const { return column_; }
  Colour colour() const { return colour_; }

 private:
  void endLine();
  void put(unsigned char byte);
  void place(std::string_view text);
  static constexpr int kTextRows = 24;  // writing and line ends never reach row 25

  void changed() { output_.changed(cells_, row_, column_); }
  void setColourQuietly(int foreground, int background) {
    assert(foreground >= 0 && foreground <= 15 && background >= 0 && background <= 7);
    colour_ = Colour{static_cast<std::uint8_t>(foreground), static_cast<std::uint8_t>(background)};
  }
  void moveToQuietly(int row, int column) {
    assert(row >= 1 && row <= kTextRows && column >= 1 && column <= kScreenColumns);
    row_ = row;
    column_ = column;
  }

  ScreenOutput& output_;
  Clock& clock_;
  StopFlag& stop_;
  KeyWatch& keys_;
  Grid cells_{};
  Colour colour_{7, 0};
  int row_ = 1;
  int column_ = 1;
};

}  // namespace quillbay
