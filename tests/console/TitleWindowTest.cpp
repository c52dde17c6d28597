/*
 * Draws the title window and then the status window on a screen just reset to 11 on 0, and checks
 * the cells against the expected start-up picture as well as the margins that neither window may
 * paint.
 */
#include "console/TitleWindow.h"

#include <gtest/gtest.h>

#include "Pictures.h"
#include "console/StatusWindow.h"
#include "testing/FakeClock.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

class TitleWindowTest : public ::testing::Test {
 protected:
  FakeClock clock;
  RecordingScreenOutput display;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen{display, clock, stop, keys};
};

TEST_F(TitleWindowTest, StartUpPictureMatchesTheLayoutRowByRow) {
  // Leftovers from before the start must not survive the reset.
  screen.setColour(14, 4);
  // Row 24 lies outside both windows, so only the reset can remove this text.
  screen.moveTo(24, 1);
  screen.write(std::string(80, 'z'));

  // The reset comes first because cells that no window paints keep its colour.
  screen.resetTo(11, 0);
  TitleWindow(screen).draw();
  StatusWindow(screen).draw();

  EXPECT_TRUE(pictures::sameCells(pictures::startup(), screen.cells()));
  EXPECT_EQ(display.lastGrid(), screen.cells());
  // The last piece is the shadow row under the box.
  EXPECT_EQ(screen.colour(), (Colour{0, 7}));
  EXPECT_EQ(screen.cursorRow(), 19);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST_F(TitleWindowTest, ColumnEightyAndTheLastTwoRowsStayBlankOnBlack) {
  screen.resetTo(11, 0);
  TitleWindow(screen).draw();
  StatusWindow(screen).draw();
  for (int row = 1; row <= 25; ++row) {
    // A blank in another colour would fail here too, since a cell compares glyph and colour.
    EXPECT_EQ(screen.cell(row, 80), (Cell{' ', Colour{11, 0}})) << row;
  }
  for (int row : {24, 25}) {
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(screen.cell(row, column), (Cell{' ', Colour{11, 0}})) << row << "," << column;
    }
  }
}

}  // namespace
}  // namespace quillbay
