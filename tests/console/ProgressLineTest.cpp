/*
 * Checks where the three kinds of progress line put their labels, brackets and spinner on the
 * painted status window. The config line uses row 11, the log line row 13 and the report line row
 * 15; a label that does not fit moves to the next row while its brackets stay. Each test starts
 * from the picture that SetUp() paints, and the table tests call it again for every case.
 */
#include "console/ProgressLine.h"

#include <gtest/gtest.h>

#include <string>

#include "console/StatusWindow.h"
#include "console/TitleWindow.h"
#include "testing/FakeClock.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

constexpr Colour kBlueOnGrey{1, 7};
constexpr Colour kRedOnGrey{4, 7};
constexpr Colour kBlackOnGrey{0, 7};

class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.resetTo(11, 0);
    TitleWindow(screen).draw();
    StatusWindow(screen).draw();
  }

  // Gives the raw screen bytes of a stretch of one row, without their colours.
  std::string glyphs(int row, int from, int to) const {
    std::string out;
    for (int c = from; c <= to; ++c) out += static_cast<char>(screen.cell(row, c).glyph);
    return out;
  }
  // The text at row/column and that every byte of it has the colour.
  ::testing::AssertionResult textAt(int row, int column, const std::string& text,
                                    Colour colour) const {
    // Text that passes column 80 is followed onto the next row: from column 28, byte 53 gives c =
    // 81, which is column 1 one row down.
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      const Cell& cell = screen.cell(row + (c - 1) / 80, (c - 1) % 80 + 1);
      if (cell.glyph != static_cast<unsigned char>(text[i]) || !(cell.colour == colour)) {
        return ::testing::AssertionFailure() << "byte " << i << " differs";
      }
    }
    return ::testing::AssertionSuccess();
  }
  char spinnerOn(int row) const { return static_cast<char>(screen.cell(row, 66).glyph); }
  // The glyph between the brackets changes with every turn, so only its colour is checked here;
  // spinnerOn() gives the glyph.
  void expectBrackets(int row) const {
    EXPECT_EQ(screen.cell(row, 65), (Cell{'(', kBlueOnGrey})) << row;
    EXPECT_EQ(screen.cell(row, 66).colour, kRedOnGrey) << row;
    EXPECT_EQ(screen.cell(row, 67), (Cell{')', kBlueOnGrey})) << row;
  }

  FakeClock clock;
  RecordingScreenOutput display;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen{display, clock, stop, keys};
  ProgressLine configLine{screen, ProgressLine::Kind::Config};
  ProgressLine logLine{screen, ProgressLine::Kind::Log};
  ProgressLine reportLine{screen, ProgressLine::Kind::Report};
};

TEST_F(ProgressLineTest, ConfigLineShowsLabelBracketsAndTurnsUntilDone) {
  // show() itself draws the first face, so the two calls of tick() below lead to the third.
  configLine.show("QUILLBAY.DAT");
  EXPECT_TRUE(textAt(11, 28, "Reading QUILLBAY.DAT", kBlueOnGrey));
  expectBrackets(11);
  EXPECT_EQ(spinnerOn(11), '-');
  // A base line and one extension: three ticks in all, then the mark.
  configLine.tick();
  EXPECT_EQ(spinnerOn(11), '\\');
  configLine.tick();
  EXPECT_EQ(spinnerOn(11), '|');
  configLine.markDone();
  EXPECT_EQ(screen.cell(11, 66), (Cell{'*', kRedOnGrey}));
  EXPECT_EQ(configLine.row(), 11);
}

TEST_F(ProgressLineTest, LogLineGoesOnCountingAcrossLogsAndWritesOverTheOldLabel) {
  logLine.show("ACTIVITY.BAK");
  logLine.tick();
  EXPECT_TRUE(textAt(13, 28, "Reading ACTIVITY.BAK", kBlueOnGrey));
  EXPECT_EQ(spinnerOn(13), '\\');
  logLine.markDone();
  EXPECT_EQ(spinnerOn(13), '*');

  logLine.show("ACTIVITY.1");
  // The new label is two bytes shorter and nothing is blanked first, so the "AK" of the old one
  // stays behind it.
  EXPECT_TRUE(textAt(13, 28, "Reading ACTIVITY.1AK", kBlueOnGrey));
  expectBrackets(13);
  // Each show() after the first moves the spinner on by one face, and the mark does not use up a
  // turn: "\" was the last face before it, so "|" follows.
  EXPECT_EQ(spinnerOn(13), '|');  // no fresh start at "-"
  logLine.markDone();
  logLine.show("ACTIVITY.2");
  EXPECT_EQ(spinnerOn(13), '/');
}

TEST_F(ProgressLineTest, LogLabelTooLongForItsRowStartsTheNextRow) {
  struct Case {
    // "Reading ACTIVITY." has 17 bytes, so an extension of 36 makes 53, which exactly fills
    // columns 28 to 80. One byte more sends the whole label to column 1 of row 14.
    std::size_t extension;
    int row, column;
  } cases[] = {{36, 13, 28}, {37, 14, 1}, {100, 14, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    // Repaints the window, since the labels of the case before would otherwise still be on it. The
    // new ProgressLine makes the spinner start at "-" again.
    SetUp();
    ProgressLine line(screen, ProgressLine::Kind::Log);
    const std::string extension(c.extension, 'E');
    line.show("ACTIVITY." + extension);
    const std::string label = "Reading ACTIVITY." + extension;
    if (c.row == 13) {
      // It fills columns 28-80; the brackets and the spinner then cover 65-67.
      EXPECT_TRUE(textAt(13, 28, label.substr(0, 37), kBlueOnGrey));
      EXPECT_TRUE(textAt(13, 68, label.substr(40), kBlueOnGrey));
      // A label that ends in column 80 leaves the band on the next row alone.
      EXPECT_EQ(screen.cell(14, 1).glyph, 0xB2);
    } else {
      EXPECT_TRUE(textAt(c.row, c.column, label, kBlueOnGrey));
    }
    expectBrackets(13);
    EXPECT_EQ(spinnerOn(13), '-');
    if (c.row == 14) {
      EXPECT_EQ(screen.cell(13, 28).glyph, ' ');  // the interior there is untouched
    }
  }
}

// The expected columns equal 38 minus half the label length, with halves going to the even number:
// length 23 gives 26.5 and so 26, length 25 gives 25.5 and also 26. A result below 12 lies left of
// where the tab starts, so the label goes to row 16, as with length 54 and column 11. Length 112
// would start left of the screen and is put in column 1.
TEST_F(ProgressLineTest, ReportLabelIsCentredByATabFromColumn12) {
  struct Case {
    std::size_t base;  // label length is base + 12
    int row, column;   // where the label starts
  } cases[] = {
      {0, 15, 32},  {8, 15, 28},  {11, 15, 26}, {12, 15, 26}, {13, 15, 26}, {40, 15, 12},
      {41, 15, 12}, {42, 16, 11}, {43, 16, 10}, {44, 16, 10}, {45, 16, 10}, {100, 16, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    SetUp();
    ProgressLine line(screen, ProgressLine::Kind::Report);
    const std::string base(c.base, 'B');
    line.show(base + ".BBS");
    EXPECT_TRUE(textAt(c.row, c.column, "Writing " + base + ".BBS", kBlackOnGrey));
    // Tab blanks in 0 on 7 up to the label, from column 12 or, on the next row,
    // from column 1.
    const int from = c.row == 15 ? 12 : 1;
    for (int column = from; column < c.column; ++column) {
      EXPECT_EQ(screen.cell(c.row, column), (Cell{' ', kBlackOnGrey})) << column;
    }
    expectBrackets(15);
    EXPECT_EQ(spinnerOn(15), '-');
  }
}

TEST_F(ProgressLineTest, ReportLabelOnRow16KeepsTheBracketsOnRow15) {
  reportLine.show(std::string(42, 'B') + ".BBS");
  // Row 15 keeps the interior from column 12 on; row 16 loses its band and margin.
  EXPECT_EQ(screen.cell(15, 12), (Cell{' ', kBlueOnGrey}));
  for (int column = 1; column <= 10; ++column) {
    EXPECT_EQ(screen.cell(16, column), (Cell{' ', kBlackOnGrey})) << column;
  }
  EXPECT_EQ(screen.cell(16, 11).glyph, 'W');
  expectBrackets(15);
}

}  // namespace
}  // namespace quillbay
