/*
 * Checks the farewell box on a screen that already carries the title, the status window and two
 * progress lines. One test looks at the drawn box alone, the other at the whole show(): words,
 * hold and reset. The expected grids come from the painters in pictures, and the fake clock
 * measures the hold.
 */
#include "console/FarewellBox.h"

#include <gtest/gtest.h>

#include "Pictures.h"
#include "console/ProgressLine.h"
#include "console/StatusWindow.h"
#include "console/TitleWindow.h"
#include "testing/FakeClock.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

class FarewellBoxTest : public ::testing::Test {
 protected:
  // The progress lines are there to be covered: the expected picture has no labels or brackets, so
  // any remnant of them shows up as a difference.
  void SetUp() override {
    screen.resetTo(11, 0);
    TitleWindow(screen).draw();
    StatusWindow(screen).draw();
    ProgressLine config(screen, ProgressLine::Kind::Config);
    config.show("QUILLBAY.DAT");
    config.markDone();
    ProgressLine report(screen, ProgressLine::Kind::Report);
    report.show("C:\\BBS\\DAILY.BBS");
  }

  // The start-up picture with the box repainted white on red.
  static Grid boxOverStatusWindow() {
    Grid expected = pictures::startup();
    pictures::box(expected, 15, 4);
    return expected;
  }

  FakeClock clock;
  RecordingScreenOutput display;
  StopFlag stop;
  ScriptedKeys keys;
  // Declared last because it is built from the four members above.
  Screen screen{display, clock, stop, keys};
};

TEST_F(FarewellBoxTest, DrawCoversTheStatusBoxAndItsShadowOnly) {
  FarewellBox(screen).draw();
  EXPECT_TRUE(pictures::sameCells(boxOverStatusWindow(), screen.cells()));
  EXPECT_EQ(screen.colour(), (Colour{0, 4}));
}

TEST_F(FarewellBoxTest, ShowHoldsTheWordsForTwoSecondsThenLeavesABlackScreen) {
  display.keepHistory();
  const std::int64_t start = clock.elapsedMicros();
  FarewellBox(screen).show();

  // What the hold showed: the box with the words in yellow on red on row 13.
  Grid expected = boxOverStatusWindow();
  pictures::text(expected, 13, 26, "Thank You For Using QUILLBAY", Colour{14, 4});
  // The reset has already changed the screen, so the picture of the hold is taken from the last
  // present() call.
  EXPECT_TRUE(pictures::sameCells(expected, display.lastPresented()));
  EXPECT_GT(clock.elapsedMicros() - start, 2'000'000);

  // The reset first clears in the colour of the words, then in 7 on 0.
  const auto& history = display.history();
  ASSERT_GE(history.size(), 3u);
  // The corner held a frame glyph of the title window, so a blank in 14 on 4 shows that the
  // clearing reached it.
  EXPECT_EQ(history[history.size() - 3][0][0], (Cell{' ', Colour{14, 4}}));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', Colour{7, 0}})) << row << "," << column;
    }
  }
  EXPECT_EQ(screen.colour(), (Colour{7, 0}));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
}

}  // namespace
}  // namespace quillbay
