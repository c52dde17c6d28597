// writeLineAt is the spinner's one-call form of setColour, moveTo and
// writeLine: the same cells, cursor and colour, reaching the display once.
#include <gtest/gtest.h>

#include <string>

#include "console/Screen.h"
#include "testing/FakeClock.h"
#include "testing/RecordingScreenOutput.h"

namespace quillbay {
namespace {

constexpr Colour kRedOnGrey{4, 7};
constexpr Colour kFill{7, 0};

class ScreenWriteLineAtTest : public ::testing::Test {
 protected:
  // Every row r of rows 1-25 holds the letter 'a' + r - 1 in 7 on 0.
  void fillRows() {
    // Row 25 is left out and keeps the blanks it started with, which the last check of each case
    // relies on. The 80 glyphs exactly fill a row and leave the cursor past its end, so filling
    // row 24 does not scroll.
    for (int row = 1; row <= 24; ++row) {
      screen.moveTo(row, 1);
      screen.write(std::string(80, static_cast<char>('a' + row - 1)));
    }
  }

  FakeClock clock;
  RecordingScreenOutput display;
  StopFlag stop;
  Screen screen{display, clock, stop};
};

TEST_F(ScreenWriteLineAtTest, LeavesTheCellsCursorAndColourOfTheThreeOperations) {
  struct Case {
    const char* what;
    int row, column;
    std::string text;
    int textRow, textColumn;  // where the text lands
    int cursorRow;            // the cursor ends in column 1 of this row
    bool scrolls;
  };
  const Case cases[] = {
      {"a spinner tick", 13, 66, "-", 13, 66, 14, false},
      {"the last column: the line end moves down one row only", 3, 80, "z", 3, 80, 4, false},
      {"too long for the rest of the row: the fit test ends the line first", 5, 80, "ab", 6, 1, 7,
       false},
      {"row 24: the line end scrolls rows 1-24", 24, 66, "x", 23, 66, 24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before left the colour at 4 on 7, and fillRows writes in the current colour.
    // Refilling rows 1-24 also wipes out that case's text and scrolling.
    screen.setColour(7, 0);
    fillRows();
    // Counted after the fill, whose own moves and writes reach the display too.
    const int callsBefore = display.changedCalls();

    screen.writeLineAt(c.row, c.column, 4, 7, c.text);

    EXPECT_EQ(display.changedCalls() - callsBefore, 1);
    EXPECT_EQ(display.lastGrid(), screen.cells());
    EXPECT_EQ(screen.colour(), kRedOnGrey);
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), 1);
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      EXPECT_EQ(screen.cell(c.textRow, c.textColumn + static_cast<int>(i)),
                (Cell{static_cast<unsigned char>(c.text[i]), kRedOnGrey}));
    }
    // The scroll drops row 1's 'a', so 'b' moves up into it, and row 24's 'x' fill goes to row 23.
    // The text is an 'x' as well, so only the colour tells column 65 from the text in column 66.
    if (c.scrolls) {
      EXPECT_EQ(screen.cell(1, 1), (Cell{'b', kFill}));
      EXPECT_EQ(screen.cell(23, 65), (Cell{'x', kFill}));
      for (int column = 1; column <= 80; ++column)
        EXPECT_EQ(screen.cell(24, column), (Cell{' ', kRedOnGrey}));
    } else {
      const auto letter = [](int row) { return static_cast<unsigned char>('a' + row - 1); };
      if (c.textColumn > 1) {
        EXPECT_EQ(screen.cell(c.textRow, c.textColumn - 1), (Cell{letter(c.textRow), kFill}));
      }
      // The line end moves the cursor without erasing: after the tick on row 13, row 14 still
      // starts with 'n'.
      EXPECT_EQ(screen.cell(c.cursorRow, 1), (Cell{letter(c.cursorRow), kFill}));
    }
    EXPECT_EQ(screen.cell(25, 1), (Cell{' ', kFill})) << "row 25 never moves";
  }
}

}  // namespace
}  // namespace quillbay
