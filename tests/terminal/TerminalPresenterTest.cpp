#include "terminal/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "terminal/Cp437.h"
#include "testing/FakeClock.h"
#include "testing/RecordingTerminalSink.h"

namespace quillbay {
namespace {

const std::string kStart = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
const std::string kBegin = "\x1b[?2026h";
const std::string kEnd = "\x1b[?2026l";
const std::string kRestore = "\x1b[0m\x1b[?7h\x1b[?25h";

std::string framed(const std::string& body) { return kBegin + body + kEnd; }

int frames(const std::string& bytes) {
  int count = 0;
  for (std::size_t at = bytes.find(kBegin); at != std::string::npos;
       at = bytes.find(kBegin, at + 1)) {
    ++count;
  }
  return count;
}

class TerminalPresenterTest : public ::testing::Test {
 protected:
  // A presenter on an 80 x 25 terminal that already shows the blank grid.
  TerminalPresenter& warm() {
    presenter.present(grid, 1, 1);
    sink.clear();
    return presenter;
  }
  void set(int row, int column, unsigned char glyph, Colour colour = Colour{7, 0}) {
    grid[row - 1][column - 1] = Cell{glyph, colour};
  }

  FakeClock clock;
  RecordingTerminalSink sink;
  TerminalPresenter presenter{sink, clock, true, 25, 80};
  Grid grid{};
};

TEST_F(TerminalPresenterTest, StartsByHidingTheCursorAndDrawsEveryCellOfTheFirstFrame) {
  EXPECT_EQ(sink.bytes(), kStart);
  RecordingTerminalSink small;
  TerminalPresenter tiny(small, clock, true, 2, 3);
  tiny.present(grid, 1, 1);
  EXPECT_EQ(small.bytes(), kStart + framed("\x1b[1;1H\x1b[37;40m   \x1b[2;1H   "));
  EXPECT_EQ(small.sends(), 2);  // one write for the start, one for the frame
}

TEST_F(TerminalPresenterTest, SendsOnlyTheCellsThatDiffer) {
  struct Change {
    int row, column;
    unsigned char glyph;
    Colour colour;
  };
  struct Case {
    const char* name;
    std::vector<Change> changes;
    std::string body;  // empty: nothing is sent
  } cases[] = {
      {"one cell", {{3, 5, 'x', {7, 0}}}, "\x1b[3;5H\x1b[37;40mx"},
      {"neighbours", {{3, 5, 'x', {7, 0}}, {3, 6, 'y', {7, 0}}}, "\x1b[3;5H\x1b[37;40mxy"},
      {"new colour", {{3, 5, 'x', {7, 0}}, {3, 6, 'y', {14, 5}}},
       "\x1b[3;5H\x1b[37;40mx\x1b[93;45my"},
      {"gap", {{3, 5, 'x', {7, 0}}, {3, 7, 'z', {7, 0}}}, "\x1b[3;5H\x1b[37;40mx\x1b[3;7Hz"},
      {"next row", {{3, 80, 'a', {7, 0}}, {4, 1, 'b', {7, 0}}},
       "\x1b[3;80H\x1b[37;40ma\x1b[4;1Hb"},
      {"glyph", {{25, 80, 0xDB, {0, 7}}}, "\x1b[25;80H\x1b[30;47m\xe2\x96\x88"},
      {"same as shown", {{9, 9, ' ', {7, 0}}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid = Grid{};
    warm();
    for (const Change& change : c.changes) set(change.row, change.column, change.glyph, change.colour);
    const int sendsBefore = sink.sends();
    presenter.present(grid, 1, 1);
    EXPECT_EQ(sink.bytes(), c.body.empty() ? "" : framed(c.body));
    EXPECT_EQ(sink.sends() - sendsBefore, c.body.empty() ? 0 : 1);
  }
}

TEST_F(TerminalPresenterTest, ColoursUseTheSixteenColourForm) {
  struct Case {
    int foreground, background;
    const char* sgr;
  } cases[] = {
      {0, 0, "30;40"},  {1, 7, "34;47"},  {2, 0, "32;40"},  {3, 0, "36;40"},
      {4, 7, "31;47"},  {5, 5, "35;45"},  {6, 1, "33;44"},  {7, 0, "37;40"},
      {8, 2, "90;42"},  {9, 3, "94;46"},  {10, 4, "92;41"}, {11, 0, "96;40"},
      {12, 6, "91;43"}, {13, 5, "95;45"}, {14, 5, "93;45"}, {15, 4, "97;41"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sgr);
    grid = Grid{};
    warm();
    set(1, 1, 'x', Colour{static_cast<std::uint8_t>(c.foreground),
                          static_cast<std::uint8_t>(c.background)});
    presenter.present(grid, 1, 1);
    EXPECT_EQ(sink.bytes(), framed(std::string("\x1b[1;1H\x1b[") + c.sgr + "mx"));
  }
}

TEST_F(TerminalPresenterTest, ControlBytesLeaveOnlyAsTheirGlyphs) {
  const unsigned char controls[] = {27, 7, 127, 0, 8, 10, 13, 155};
  for (int i = 0; i < 8; ++i) set(1, i + 1, controls[i]);
  RecordingTerminalSink fresh;
  TerminalPresenter onFresh(fresh, clock, true, 1, 8);
  onFresh.present(grid, 1, 1);
  EXPECT_EQ(fresh.bytes(), kStart + framed("\x1b[1;1H\x1b[37;40m"
                                           "\u2190\u2022\u2302 \u25d8\u25d9\u266a\u00a2"));

  // Every byte value in every cell: once the sequences this presenter writes are
  // taken out, no control byte is left.
  RecordingTerminalSink all;
  TerminalPresenter onAll(all, clock, true, 25, 80);
  for (int b = 0; b < 256; ++b) set(b / 80 + 1, b % 80 + 1, static_cast<unsigned char>(b));
  onAll.present(grid, 1, 1);
  onAll.finish(grid, 1, 1);
  const std::regex ours("\x1b\\[(\\?(25|7|2026)[hl]|[0-9]+;[0-9]+[Hm]|0m|2J)");
  const std::string rest = std::regex_replace(all.bytes(), ours, "");
  for (unsigned char byte : rest) {
    ASSERT_FALSE(byte < 32 || byte == 127) << int(byte);
  }
  for (int b = 0; b < 256; ++b) {
    EXPECT_NE(rest.find(Cp437::utf8(static_cast<unsigned char>(b))), std::string::npos) << b;
  }
}

TEST_F(TerminalPresenterTest, ASmallTerminalGetsOnlyWhatFits) {
  RecordingTerminalSink small;
  TerminalPresenter tiny(small, clock, true, 10, 20);
  set(10, 20, 'a');
  set(10, 21, 'b');
  set(11, 1, 'c');
  set(25, 80, 'd');
  tiny.present(grid, 1, 1);
  const std::string& bytes = small.bytes();
  EXPECT_NE(bytes.find("\x1b[10;1H"), std::string::npos);
  EXPECT_NE(bytes.find('a'), std::string::npos);
  for (char hidden : {'b', 'c', 'd'}) EXPECT_EQ(bytes.find(hidden), std::string::npos) << hidden;
  EXPECT_EQ(bytes.find("\x1b[11;"), std::string::npos);
  EXPECT_EQ(bytes.find(";21H"), std::string::npos);

  // A change outside the visible part sends nothing; the exit cursor stays inside.
  small.clear();
  set(12, 5, 'e');
  tiny.present(grid, 1, 1);
  EXPECT_EQ(small.bytes(), "");
  tiny.finish(grid, 23, 81);
  EXPECT_EQ(small.bytes(), kRestore + "\x1b[10;20H");
}

TEST_F(TerminalPresenterTest, ChangedSendsAtMostOneFrameInAFrameTime) {
  warm();
  const int sendsBefore = sink.sends();
  for (int i = 0; i < 10'000; ++i) {
    set(5, 5, static_cast<unsigned char>('a' + i % 26));
    presenter.changed(grid, 5, 6);
  }
  EXPECT_EQ(sink.sends(), sendsBefore);  // the clock has not moved
  presenter.present(grid, 5, 6);
  EXPECT_EQ(sink.sends(), sendsBefore + 1);
  EXPECT_EQ(frames(sink.bytes()), 1);

  // Once a frame time has passed, the next clock reading sends the latest state.
  clock.advanceMicros(TerminalPresenter::kFrameMicros);
  set(6, 6, 'q');
  for (int i = 0; i < TerminalPresenter::kCallsPerClockReading; ++i) presenter.changed(grid, 6, 7);
  EXPECT_EQ(sink.sends(), sendsBefore + 2);
  EXPECT_NE(sink.bytes().find("\x1b[6;6H\x1b[37;40mq"), std::string::npos);
  clock.advanceMicros(TerminalPresenter::kFrameMicros - 1);
  set(6, 6, 'r');
  for (int i = 0; i < 10'000; ++i) presenter.changed(grid, 6, 7);
  EXPECT_EQ(sink.sends(), sendsBefore + 2);
}

TEST_F(TerminalPresenterTest, FinishSendsTheLastStateAndRestoresTheTerminalOnce) {
  warm();
  set(2, 2, 'k');
  presenter.changed(grid, 5, 81);
  presenter.finish(grid, 5, 81);
  EXPECT_EQ(sink.bytes(),
            framed("\x1b[2;2H\x1b[37;40mk") + kRestore + "\x1b[5;80H");
  sink.clear();
  presenter.finish(grid, 1, 1);
  EXPECT_EQ(sink.bytes(), "");

  // Without finish, going out of scope restores at the last cursor it saw.
  RecordingTerminalSink other;
  {
    TerminalPresenter scoped(other, clock, true, 25, 80);
    scoped.changed(grid, 12, 34);
    other.clear();
  }
  EXPECT_EQ(other.bytes(), kRestore + "\x1b[12;34H");
}

TEST_F(TerminalPresenterTest, NothingIsWrittenWhenTheOutputIsNotATerminal) {
  RecordingTerminalSink file;
  {
    TerminalPresenter offline(file, clock, false, 25, 80);
    set(1, 1, 'x');
    for (int i = 0; i < 1000; ++i) offline.changed(grid, 1, 2);
    offline.present(grid, 1, 2);
    offline.finish(grid, 1, 2);
    EXPECT_FALSE(offline.drawing());
  }
  EXPECT_EQ(file.sends(), 0);
}

TEST_F(TerminalPresenterTest, ATerminalThatFailsStopsTheDrawingWithoutRaising) {
  RecordingTerminalSink broken;
  broken.failFrom(2);  // the start goes out, the first frame does not
  TerminalPresenter failing(broken, clock, true, 25, 80);
  set(1, 1, 'x');
  EXPECT_NO_THROW(failing.present(grid, 1, 2));
  EXPECT_FALSE(failing.drawing());
  const int attempts = broken.sends();
  clock.advanceMicros(1'000'000);
  EXPECT_NO_THROW({
    for (int i = 0; i < 1000; ++i) failing.changed(grid, 1, 2);
    failing.present(grid, 1, 2);
    failing.finish(grid, 1, 2);
  });
  EXPECT_EQ(broken.sends(), attempts);
  EXPECT_EQ(broken.bytes(), kStart);
}

}  // namespace
}  // namespace quillbay
