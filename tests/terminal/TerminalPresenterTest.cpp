#include "terminal/TerminalPresenter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "host/Cp437.h"
#include "testing/FakeClock.h"
#include "testing/RecordingTerminalSink.h"

namespace quillbay {
namespace {

const std::string kStart = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
const std::string kBegin = "\x1b[?2026h";
const std::string kEnd = "\x1b[?2026l";
const std::string kRestore = "\x1b[0m\x1b[?7h\x1b[?25h";
const std::string kLeave = "\x1b[?1049l";
// Giving the terminal back with the cursor at row, column.
std::string restored(int row, int column) {
  return kRestore + "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H" + kLeave;
}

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
      {"new colour",
       {{3, 5, 'x', {7, 0}}, {3, 6, 'y', {14, 5}}},
       "\x1b[3;5H\x1b[37;40mx\x1b[93;45my"},
      {"gap", {{3, 5, 'x', {7, 0}}, {3, 7, 'z', {7, 0}}}, "\x1b[3;5H\x1b[37;40mx\x1b[3;7Hz"},
      {"next row", {{3, 80, 'a', {7, 0}}, {4, 1, 'b', {7, 0}}}, "\x1b[3;80H\x1b[37;40ma\x1b[4;1Hb"},
      {"glyph", {{25, 80, 0xDB, {0, 7}}}, "\x1b[25;80H\x1b[30;47m\xe2\x96\x88"},
      {"same as shown", {{9, 9, ' ', {7, 0}}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid = Grid{};
    warm();
    for (const Change& change : c.changes)
      set(change.row, change.column, change.glyph, change.colour);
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
    set(1, 1, 'x',
        Colour{static_cast<std::uint8_t>(c.foreground), static_cast<std::uint8_t>(c.background)});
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
  const std::regex ours("\x1b\\[(\\?(25|7|2026|1049)[hl]|[0-9]+;[0-9]+[Hm]|0m|2J)");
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
  EXPECT_EQ(small.bytes(), restored(10, 20));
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
  for (unsigned i = 0; i < TerminalPresenter::kCallsPerClockReading; ++i)
    presenter.changed(grid, 6, 7);
  EXPECT_EQ(sink.sends(), sendsBefore + 2);
  EXPECT_NE(sink.bytes().find("\x1b[6;6H\x1b[37;40mq"), std::string::npos);
  clock.advanceMicros(TerminalPresenter::kFrameMicros - 1);
  set(6, 6, 'r');
  for (int i = 0; i < 10'000; ++i) presenter.changed(grid, 6, 7);
  EXPECT_EQ(sink.sends(), sendsBefore + 2);
}

TEST_F(TerminalPresenterTest, ChangesThatComeSlowlyStillGoOutWithinAboutAFrame) {
  // However far apart the changes come, the latest one reaches the terminal
  // within about a frame time of the earliest one not yet sent.
  for (const std::int64_t step :
       {std::int64_t{20}, std::int64_t{700}, std::int64_t{5'000}, std::int64_t{100'000}}) {
    SCOPED_TRACE(step);
    FakeClock paced;
    RecordingTerminalSink pacedSink;
    TerminalPresenter pacedPresenter(pacedSink, paced, true, 25, 80);
    pacedPresenter.present(grid, 1, 1);
    std::int64_t unsentSince = -1;
    std::int64_t longest = 0;
    for (int i = 0; i < 20'000 && paced.elapsedMicros() < 3'000'000; ++i) {
      paced.advanceMicros(step);
      const std::string count = std::to_string(i);  // a change every time
      for (std::size_t k = 0; k < count.size(); ++k) {
        set(5, 5 + static_cast<int>(k), static_cast<unsigned char>(count[k]));
      }
      const std::size_t before = pacedSink.bytes().size();
      pacedPresenter.changed(grid, 5, 6);
      if (unsentSince < 0) unsentSince = paced.elapsedMicros();
      if (pacedSink.bytes().size() != before) {
        longest = std::max(longest, paced.elapsedMicros() - unsentSince);
        unsentSince = -1;
      }
    }
    EXPECT_LE(longest, TerminalPresenter::kFrameMicros + std::max<std::int64_t>(step, 5'000));
  }
}

TEST_F(TerminalPresenterTest, ASpinnerTurnedOnceAChangeIsSeenTurningFromFrameToFrame) {
  warm();
  const char faces[] = {'-', '\\', '|', '/'};
  std::string seen;
  for (int i = 0; seen.size() < 12 && i < 100'000; ++i) {
    set(13, 66, static_cast<unsigned char>(faces[i % 4]));
    clock.advanceMicros(100);
    presenter.changed(grid, 14, 1);
    if (!sink.bytes().empty()) {
      seen += sink.bytes()[sink.bytes().size() - kEnd.size() - 1];
      sink.clear();
    }
  }
  ASSERT_EQ(seen.size(), 12u);
  // Every face shows up; a frame taken at a fixed count of changes would catch
  // the same face each time.
  for (char face : faces) EXPECT_NE(seen.find(face), std::string::npos) << seen;
}

TEST_F(TerminalPresenterTest, FinishSendsTheLastStateAndRestoresTheTerminalOnce) {
  warm();
  set(2, 2, 'k');
  presenter.changed(grid, 5, 81);
  presenter.finish(grid, 5, 81);
  EXPECT_EQ(sink.bytes(), framed("\x1b[2;2H\x1b[37;40mk") + restored(5, 80));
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
  EXPECT_EQ(other.bytes(), restored(12, 34));
}

TEST_F(TerminalPresenterTest, NothingIsWrittenWhenTheOutputIsNotATerminal) {
  RecordingTerminalSink file;
  {
    TerminalPresenter offline(file, clock, false, 25, 80);
    set(1, 1, 'x');
    for (int i = 0; i < 1000; ++i) offline.changed(grid, 1, 2);
    offline.present(grid, 1, 2);
    offline.finish(grid, 1, 2);
    EXPECT_FALSE(offline.shown());
  }
  EXPECT_EQ(file.sends(), 0);
}

TEST_F(TerminalPresenterTest, ATerminalThatFailsStopsTheDrawingWithoutRaising) {
  RecordingTerminalSink broken;
  broken.failFrom(2);  // the start goes out, the first frame does not
  TerminalPresenter failing(broken, clock, true, 25, 80);
  set(1, 1, 'x');
  EXPECT_NO_THROW(failing.present(grid, 1, 2));
  EXPECT_FALSE(failing.shown());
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

TEST_F(TerminalPresenterTest, WithoutColourOnlyTheGlyphsAreSent) {
  RecordingTerminalSink plain;
  TerminalPresenter mono(plain, clock, true, 1, 3, false);
  set(1, 1, 'a', Colour{14, 5});
  set(1, 2, 'b', Colour{1, 7});
  set(1, 3, 0xB2, Colour{5, 0});
  mono.present(grid, 1, 1);
  mono.finish(grid, 1, 1);
  EXPECT_EQ(plain.bytes(), kStart + framed("\x1b[1;1Hab\u2593") + restored(1, 1));
}

TEST_F(TerminalPresenterTest, PendingChangesGoOutBeforeAWaitHoweverRecentTheLastFrame) {
  warm();
  const int sendsBefore = sink.sends();
  presenter.beforeWait();
  EXPECT_EQ(sink.sends(), sendsBefore);  // nothing changed: nothing to send
  set(13, 66, '\\', Colour{4, 7});
  presenter.changed(grid, 14, 1);  // one change, no clock reading
  EXPECT_EQ(sink.sends(), sendsBefore);
  presenter.beforeWait();  // the clock has not moved since the last frame
  EXPECT_EQ(sink.bytes(), framed("\x1b[13;66H\x1b[31;47m\\"));
  presenter.beforeWait();
  EXPECT_EQ(sink.sends(), sendsBefore + 1);
}

TEST_F(TerminalPresenterTest, ASlowTerminalGetsTheLatestCellsOnceItHasTakenTheEarlierFrame) {
  warm();
  sink.takeAtMost(10);
  set(1, 1, 'a');
  presenter.present(grid, 1, 1);
  const std::string first = framed("\x1b[1;1H\x1b[37;40ma");
  EXPECT_EQ(sink.bytes(), first.substr(0, 10));
  // Changes made while the terminal is busy are not queued as frames of their
  // own: each offer carries on with the bytes not yet taken.
  set(1, 1, 'b');
  presenter.present(grid, 1, 1);
  set(1, 1, 'c');
  presenter.present(grid, 1, 1);
  EXPECT_EQ(sink.bytes(), first.substr(0, 30));
  sink.takeAll();
  presenter.present(grid, 1, 1);  // the rest of the first frame, then the latest
  EXPECT_EQ(sink.bytes(), first + framed("\x1b[1;1H\x1b[37;40mc"));
  EXPECT_TRUE(presenter.shown());
}

TEST_F(TerminalPresenterTest, ATerminalThatTakesNothingForASecondIsGivenUp) {
  warm();
  sink.takeAtMost(0);
  set(1, 1, 'a');
  presenter.present(grid, 1, 1);
  clock.advanceMicros(TerminalPresenter::kStallMicros - 1);
  presenter.present(grid, 1, 1);
  EXPECT_TRUE(presenter.shown());
  clock.advanceMicros(1);
  presenter.present(grid, 1, 1);
  EXPECT_FALSE(presenter.shown());
  // Given up: later changes are not offered. Giving the terminal back drops
  // what it did not take and, without waiting, ends the frame it was stuck in
  // and restores it; it is not set up again after a suspension.
  const int sendsBefore = sink.sends();
  for (int i = 0; i < 1000; ++i) presenter.changed(grid, 1, 2);
  presenter.beforeWait();
  presenter.present(grid, 1, 2);
  EXPECT_EQ(sink.sends(), sendsBefore);
  EXPECT_EQ(sink.discards(), 0);
  sink.takeAll();
  presenter.leave();
  EXPECT_EQ(sink.discards(), 1);
  EXPECT_EQ(sink.sends(), sendsBefore + 1);
  EXPECT_EQ(sink.lastWaitMicros(), 0);
  EXPECT_EQ(sink.bytes(), kEnd + restored(1, 2));
  presenter.resume(25, 80);
  presenter.finish(grid, 1, 2);
  EXPECT_FALSE(presenter.shown());
  EXPECT_EQ(sink.sends(), sendsBefore + 1);
}

TEST_F(TerminalPresenterTest, ATerminalThatStallsWhileGivenBackIsRestoredAfterADiscard) {
  // The last frame finds the terminal stopped: once it has waited as long as it
  // may, what it did not take is dropped and the restoring sequences follow.
  for (const bool leaving : {false, true}) {
    SCOPED_TRACE(leaving ? "leave" : "finish");
    RecordingTerminalSink stuck;
    TerminalPresenter stopped(stuck, clock, true, 25, 80);
    stopped.present(grid, 1, 1);
    stuck.clear();
    stuck.stallUntilDiscard();
    set(1, 1, 'x');
    if (leaving) {
      stopped.changed(grid, 3, 4);
      stopped.leave();
    } else {
      stopped.finish(grid, 3, 4);
    }
    EXPECT_EQ(stuck.discards(), 1);
    EXPECT_EQ(stuck.bytes(), kEnd + restored(3, 4));
    stuck.clear();
    stopped.resume(25, 80);
    stopped.finish(grid, 3, 4);  // given back for good
    EXPECT_EQ(stuck.bytes(), "");
  }
}

TEST_F(TerminalPresenterTest, GivingTheTerminalBackWaitsForItAtMostTheStallTime) {
  warm();
  set(1, 1, 'a');
  presenter.changed(grid, 1, 2);
  presenter.finish(grid, 1, 2);
  EXPECT_EQ(sink.lastWaitMicros(), TerminalPresenter::kStallMicros);
  EXPECT_EQ(sink.bytes(), framed("\x1b[1;1H\x1b[37;40ma") + restored(1, 2));
}

TEST_F(TerminalPresenterTest, LeavingAndResumingRedrawsTheWholeScreen) {
  RecordingTerminalSink small;
  TerminalPresenter tiny(small, clock, true, 1, 2);
  set(1, 1, 'a');
  set(1, 2, 'b');
  tiny.present(grid, 1, 2);
  small.clear();
  set(1, 2, 'c');
  tiny.changed(grid, 1, 3);
  tiny.leave();
  EXPECT_EQ(small.bytes(), framed("\x1b[1;2H\x1b[37;40mc") + restored(1, 2));
  EXPECT_FALSE(tiny.shown());
  small.clear();
  tiny.resume(1, 2);
  EXPECT_TRUE(tiny.shown());
  EXPECT_EQ(small.bytes(), kStart + framed("\x1b[1;1H\x1b[37;40mac"));
  small.clear();
  tiny.finish(grid, 1, 1);
  EXPECT_EQ(small.bytes(), restored(1, 1));
  small.clear();
  tiny.resume(1, 2);  // finished: stays given back
  EXPECT_EQ(small.bytes(), "");
}

}  // namespace
}  // namespace quillbay
