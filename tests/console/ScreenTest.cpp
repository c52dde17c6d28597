#include "console/Screen.h"

#include "host/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/FakeClock.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

constexpr Colour kRedOnGrey{4, 7};
constexpr Colour kFill{7, 0};

class ScreenTest : public ::testing::Test {
 protected:
  // Every row r of rows 1-24 holds the letter 'a' + r - 1 in the current colour.
  void fillRows() {
    for (int row = 1; row <= 24; ++row) {
      screen.moveTo(row, 1);
      screen.write(std::string(80, static_cast<char>('a' + row - 1)));
    }
  }
  // The glyphs of one row, columns from..to.
  std::string glyphs(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(screen.cell(row, c).glyph);
    return out;
  }
  bool rowIs(int row, unsigned char glyph, Colour colour) const {
    for (int c = 1; c <= kScreenColumns; ++c) {
      if (!(screen.cell(row, c) == Cell{glyph, colour})) return false;
    }
    return true;
  }

  FakeClock clock;
  RecordingScreenOutput display;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen{display, clock, stop, keys};
};

TEST_F(ScreenTest, StartsBlankInGreyOnBlackAtTheTopLeft) {
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(screen.colour(), (Colour{7, 0}));
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(rowIs(row, ' ', Colour{7, 0})) << row;
}

TEST_F(ScreenTest, WriteMovesATextThatDoesNotFitToTheNextRow) {
  struct Case {
    int row, column, length;
    int firstRow, firstColumn;  // where the first byte lands
    int lastRow, lastColumn;    // where the last byte lands
    int cursorRow, cursorColumn;
  } cases[] = {
      {5, 60, 30, 6, 1, 6, 30, 6, 31},   // 21 free: the fit test ends the line first
      {5, 1, 30, 5, 1, 5, 30, 5, 31},    // column 1 always stays
      {5, 51, 30, 5, 51, 5, 80, 5, 81},  // exactly fits, cursor past the end
      {5, 52, 30, 6, 1, 6, 30, 6, 31},   // one byte too many
      {5, 1, 100, 5, 1, 6, 20, 6, 21},   // longer than a row from column 1: wraps
      {7, 2, 100, 8, 1, 9, 20, 9, 21},   // longer than a row elsewhere: next row, then wraps
      {3, 1, 80, 3, 1, 3, 80, 3, 81},
  };
  for (const Case& c : cases) {
    std::string text(static_cast<std::size_t>(c.length), 'a');
    text.front() = 'F';
    text.back() = 'L';
    screen.clear();
    screen.moveTo(c.row, c.column);
    screen.write(text);
    SCOPED_TRACE(::testing::Message()
                 << "at " << c.row << "," << c.column << " length " << c.length);
    EXPECT_EQ(screen.cell(c.firstRow, c.firstColumn).glyph, 'F');
    EXPECT_EQ(screen.cell(c.lastRow, c.lastColumn).glyph, 'L');
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
    if (c.firstRow != c.row) {
      EXPECT_TRUE(rowIs(c.row, ' ', Colour{7, 0}));
    }
  }
}

TEST_F(ScreenTest, PastTheEndTheNextByteOrLineEndGoesToTheNextRowOnly) {
  screen.moveTo(3, 1);
  screen.writeLine(std::string(80, 'x'));
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 1);

  screen.moveTo(3, 71);
  screen.write("0123456789");
  screen.write("");  // an empty text passes the fit test even past the end
  EXPECT_EQ(screen.cursorColumn(), 81);
  screen.write("y");
  EXPECT_EQ(screen.cell(4, 1).glyph, 'y');
  EXPECT_EQ(screen.cursorRow(), 4);
  EXPECT_EQ(screen.cursorColumn(), 2);
}

TEST_F(ScreenTest, ALineEndOnRow24ScrollsRows1To24AndKeepsRow25) {
  screen.setColour(3, 1);
  screen.clear();
  screen.setColour(7, 0);
  for (int row = 1; row <= 24; ++row) {
    screen.moveTo(row, 1);
    screen.write(std::string(1, static_cast<char>('A' + row - 1)));
  }
  screen.setColour(14, 4);
  screen.moveTo(24, 5);
  screen.writeLine("end");

  for (int row = 1; row <= 23; ++row) {
    EXPECT_EQ(screen.cell(row, 1), (Cell{static_cast<unsigned char>('A' + row), Colour{7, 0}}))
        << row;
  }
  EXPECT_EQ(glyphs(23, 5, 7), "end");
  EXPECT_EQ(screen.cell(23, 5).colour, (Colour{14, 4}));
  EXPECT_TRUE(rowIs(24, ' ', Colour{14, 4}));
  EXPECT_TRUE(rowIs(25, ' ', Colour{3, 1}));
  EXPECT_EQ(screen.cursorRow(), 24);
  EXPECT_EQ(screen.cursorColumn(), 1);

  // A text that does not fit on row 24 scrolls too and starts the new row 24.
  screen.moveTo(24, 79);
  screen.write("abc");
  EXPECT_EQ(glyphs(23, 1, 1), " ");
  EXPECT_EQ(glyphs(24, 1, 3), "abc");
  EXPECT_TRUE(rowIs(25, ' ', Colour{3, 1}));
}

TEST_F(ScreenTest, TabToWritesBlanksUpToTheTargetColumn) {
  struct Case {
    int n;
    int blankRow, blankFrom, blankTo;  // blankFrom > blankTo: no blank written
    int cursorRow, cursorColumn;
  } cases[] = {
      {12, 15, 1, 0, 15, 12},    {11, 16, 1, 10, 16, 11}, {0, 16, 1, 0, 16, 1},
      {-5, 16, 1, 0, 16, 1},     {1, 16, 1, 0, 16, 1},    {20, 15, 12, 19, 15, 20},
      {80, 15, 12, 79, 15, 80},  {92, 15, 1, 0, 15, 12},  {91, 16, 1, 10, 16, 11},
      {100, 15, 12, 19, 15, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    screen.setColour(2, 0);
    for (int row : {15, 16}) {
      screen.moveTo(row, 1);
      screen.write(std::string(80, 'x'));
    }
    screen.setColour(0, 7);
    screen.moveTo(15, 12);
    screen.tabTo(c.n);
    for (int row : {15, 16}) {
      for (int column = 1; column <= 80; ++column) {
        const bool blank = row == c.blankRow && column >= c.blankFrom && column <= c.blankTo;
        const Cell expected = blank ? Cell{' ', Colour{0, 7}} : Cell{'x', Colour{2, 0}};
        ASSERT_EQ(screen.cell(row, column), expected) << row << "," << column;
      }
    }
    EXPECT_EQ(screen.cursorRow(), c.cursorRow);
    EXPECT_EQ(screen.cursorColumn(), c.cursorColumn);
  }
}

TEST_F(ScreenTest, TabToFromPastTheEndStartsTheNextRow) {
  screen.moveTo(16, 1);
  screen.write(std::string(80, 'x'));
  screen.moveTo(15, 1);
  screen.write(std::string(80, 'y'));
  screen.tabTo(80);
  EXPECT_EQ(glyphs(15, 1, 80), std::string(80, 'y'));
  EXPECT_EQ(glyphs(16, 1, 80), std::string(79, ' ') + "x");
  EXPECT_EQ(screen.cursorRow(), 16);
  EXPECT_EQ(screen.cursorColumn(), 80);
}

TEST_F(ScreenTest, ResetToClearsInTheOldColourThenInTheNewOne) {
  screen.moveTo(10, 10);
  screen.write("text");
  screen.setColour(14, 4);
  display.keepHistory();
  screen.resetTo(7, 0);

  ASSERT_FALSE(display.history().empty());
  const Grid& first = display.history().front();
  for (const auto& row : first) {
    for (const Cell& cell : row) ASSERT_EQ(cell, (Cell{' ', Colour{14, 4}}));
  }
  for (int row = 1; row <= 25; ++row) EXPECT_TRUE(rowIs(row, ' ', Colour{7, 0})) << row;
  EXPECT_EQ(screen.colour(), (Colour{7, 0}));
  EXPECT_EQ(screen.cursorRow(), 1);
  EXPECT_EQ(screen.cursorColumn(), 1);
  EXPECT_EQ(display.lastGrid(), screen.cells());
}

TEST_F(ScreenTest, EveryOperationReachesTheDisplayOnceNotPerByte) {
  const auto calls = [&] { return display.changedCalls(); };
  int before = calls();
  screen.write(std::string(200, 'x'));
  EXPECT_EQ(calls() - before, 1);
  before = calls();
  screen.writeLine("abc");
  screen.tabTo(40);
  screen.moveTo(2, 2);
  screen.setColour(1, 7);
  EXPECT_EQ(calls() - before, 4);
  EXPECT_EQ(display.lastRow(), 2);
  EXPECT_EQ(display.lastColumn(), 2);
  EXPECT_EQ(display.presentCalls(), 0);
}

// writeLineAt is the spinner's one-call form of setColour, moveTo and writeLine:
// the same cells, cursor and colour, reaching the display once.
TEST_F(ScreenTest, WriteLineAtLeavesTheCellsCursorAndColourOfTheThreeOperations) {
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
    screen.setColour(7, 0);
    fillRows();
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
      EXPECT_EQ(screen.cell(c.cursorRow, 1), (Cell{letter(c.cursorRow), kFill}));
    }
    EXPECT_EQ(screen.cell(25, 1), (Cell{' ', kFill})) << "row 25 never moves";
  }
}

// A clock whose sleeps end early, as a sleep cut short by a signal does.
class ShortSleepClock : public FakeClock {
 public:
  void sleepMicros(std::int64_t micros) override {
    ++sleeps;
    FakeClock::sleepMicros(std::min<std::int64_t>(micros, 400'000));
  }
  int sleeps = 0;
};

TEST_F(ScreenTest, HoldLastsMoreThanItsSecondsOnTheElapsedClockAndChangesNothing) {
  screen.write("kept");
  const Grid before = screen.cells();
  const int changedBefore = display.changedCalls();
  clock.set(ClockReading{1999, 12, 31, 23, 59, 59, 99});
  clock.advanceMicros(5'000'000'000);

  screen.hold(3);
  EXPECT_GT(clock.elapsedMicros() - 5'000'000'000, 3'000'000);
  EXPECT_LT(clock.elapsedMicros() - 5'000'000'000, 3'100'000);
  EXPECT_GE(display.presentCalls(), 1);
  EXPECT_EQ(display.lastPresented(), before);
  EXPECT_EQ(display.changedCalls(), changedBefore);
  EXPECT_EQ(screen.cells(), before);
  EXPECT_EQ(clock.readings(), 0);  // the time of day plays no part

  ShortSleepClock shortClock;
  RecordingScreenOutput shortDisplay;
  Screen shortScreen(shortDisplay, shortClock, stop, keys);
  shortScreen.hold(1);
  EXPECT_GT(shortClock.elapsedMicros(), 1'000'000);
  EXPECT_GE(shortClock.sleeps, 3);
  EXPECT_EQ(shortDisplay.presentCalls(), 1 + shortClock.sleeps);  // presented on each wake-up
}

TEST_F(ScreenTest, HoldEndsAtTheFirstWakeUpAfterAKeyIsTyped) {
  struct Case {
    const char* name;
    std::int64_t keyAt;  // on the elapsed clock, from the start of the hold
    bool shown;
    bool lasted;
    std::int64_t atLeast, atMost;  // the hold's length
  } cases[] = {
      {"no key", 1'000'000'000, true, true, 3'000'001, 3'100'000},
      {"a key typed before the hold", 0, true, false, 0, 0},
      {"a key typed during the hold", 1'200'000, true, false, 1'200'000, 1'300'000},
      {"a key where nobody sees the screen", 0, false, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClock held;
    RecordingScreenOutput shown;
    shown.setShown(c.shown);
    ScriptedKeys typed(held, c.keyAt);
    Screen keyed(shown, held, stop, typed);
    keyed.write("kept");
    const Grid before = keyed.cells();
    EXPECT_EQ(keyed.hold(3), c.lasted);
    EXPECT_GE(held.elapsedMicros(), c.atLeast);
    EXPECT_LE(held.elapsedMicros(), c.atMost);
    EXPECT_EQ(shown.lastPresented(), before);
  }
}

// A clock on which a signal arrives during the first sleep.
class SignalDuringSleepClock : public FakeClock {
 public:
  explicit SignalDuringSleepClock(StopFlag& stop) : stop_(stop) {}
  void sleepMicros(std::int64_t micros) override {
    if (sleeps++ == 0) stop_.raise(15);
    FakeClock::sleepMicros(micros);
  }
  int sleeps = 0;

 private:
  StopFlag& stop_;
};

TEST_F(ScreenTest, HoldEndsAtTheFirstWakeUpAfterAStopSignal) {
  SignalDuringSleepClock signalled(stop);
  Screen held(display, signalled, stop, keys);
  try {
    held.hold(3);
    FAIL() << "the hold did not stop";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal(), 15);
  }
  EXPECT_EQ(signalled.sleeps, 1);
  // A hold wakes often enough to notice a signal within a tenth of a second.
  EXPECT_LE(signalled.sleptMicros(), 100'000);

  // A stop noted before the hold ends it before any sleep.
  EXPECT_THROW(held.hold(1), Interrupted);
  EXPECT_EQ(signalled.sleeps, 1);
}

// A clock on which the display stops being shown during the first sleep, as a
// terminal that is given up does.
class HidingClock : public FakeClock {
 public:
  explicit HidingClock(RecordingScreenOutput& display) : display_(display) {}
  void sleepMicros(std::int64_t micros) override {
    ++sleeps;
    display_.setShown(false);
    FakeClock::sleepMicros(micros);
  }
  int sleeps = 0;

 private:
  RecordingScreenOutput& display_;
};

TEST_F(ScreenTest, HoldDoesNotWaitWhereNobodySeesTheScreen) {
  screen.write("kept");
  display.setShown(false);
  screen.hold(3);
  EXPECT_EQ(clock.sleptMicros(), 0);
  EXPECT_EQ(display.presentCalls(), 1);
  EXPECT_EQ(display.lastPresented(), screen.cells());
  stop.raise(2);
  EXPECT_THROW(screen.hold(3), Interrupted);  // a stop is still noticed
  stop.clear();

  RecordingScreenOutput hiding;
  HidingClock hidingClock(hiding);
  Screen hidden(hiding, hidingClock, stop, keys);
  hidden.hold(3);
  EXPECT_EQ(hidingClock.sleeps, 1);
  EXPECT_LE(hidingClock.sleptMicros(), 100'000);
}

// A suspension that counts and plays a terminal set up again.
class CountingSuspension : public StopFlag::Suspension {
 public:
  explicit CountingSuspension(StopFlag& stop, int stopWith = 0)
      : stop_(stop), stopWith_(stopWith) {}
  void suspend() override {
    ++count;
    if (stopWith_ != 0) stop_.raise(stopWith_);  // a stop noted while suspended
  }
  int count = 0;

 private:
  StopFlag& stop_;
  int stopWith_;
};

TEST_F(ScreenTest, ASuspensionDuringAHoldIsTakenAndTheHoldGoesOn) {
  CountingSuspension suspension(stop);
  stop.onSuspend(&suspension);
  stop.requestSuspend();
  EXPECT_EQ(stop.pending(), 0);  // a suspension is no stop
  screen.hold(1);
  EXPECT_EQ(suspension.count, 1);
  EXPECT_GT(clock.elapsedMicros(), 1'000'000);

  // A stop wins over a suspension asked for before or after it, and one noted
  // while suspended ends the run when the process goes on.
  stop.raise(15);
  stop.requestSuspend();
  EXPECT_EQ(stop.pending(), 15);
  EXPECT_THROW(stop.check(), Interrupted);
  EXPECT_EQ(suspension.count, 1);
  stop.clear();
  CountingSuspension stopping(stop, 1);
  stop.onSuspend(&stopping);
  stop.requestSuspend();
  try {
    stop.check();
    FAIL() << "the stop noted while suspended was not acted on";
  } catch (const Interrupted& interrupted) {
    EXPECT_EQ(interrupted.signal(), 1);
  }
  EXPECT_EQ(stopping.count, 1);
  stop.onSuspend(nullptr);
}

}  // namespace
}  // namespace quillbay
