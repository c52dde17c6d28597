// TerminalPresenter shows the screen's cells on a real terminal with ECMA-48
// sequences and UTF-8 glyphs, on the terminal's alternate screen, so that the
// shell's own contents come back when the run ends. It keeps a copy of what the
// terminal shows and sends only the cells that differ, at most about 60 frames
// a second, and whatever changed before the run waits on a file. A terminal
// that fails, or that takes no byte for about a second, is given up (one that
// stalled is still given back at the end: what it did not take is dropped and
// the restoring sequences follow); output that is not a terminal is never drawn
// on. It never raises.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/Cell.h"
#include "console/ScreenOutput.h"
#include "host/Clock.h"
#include "host/TerminalSink.h"
#include "host/WaitNotice.h"

namespace quillbay {

class TerminalPresenter : public ScreenOutput, public WaitNotice {
 public:
  // Frames go out at most this often while the run does not wait, and the clock
  // is read at most every so many changed() calls: fewer while changes come
  // slowly, so that it is still read a few times a frame.
  static constexpr std::int64_t kFrameMicros = 16'667;
  static constexpr unsigned kCallsPerClockReading = 256;
  // A terminal that takes no byte for this long is given up, and giving the
  // terminal back waits no longer than this.
  static constexpr std::int64_t kStallMicros = 1'000'000;
  // Giving the terminal back for a suspension waits no longer than this, so
  // that the process stops at once even on a terminal that takes nothing.
  static constexpr std::int64_t kLeaveMicros = 50'000;

  // Draws through sink as on a terminal of rows x columns when onTerminal, in
  // the sixteen colours or, without colour, in the terminal's own; sink and
  // clock must outlive the presenter.
  TerminalPresenter(TerminalSink& sink, Clock& clock, bool onTerminal, int rows, int columns,
                    bool colour = true);
  // Gives the terminal back as finish() does, at the last cursor it was given,
  // when finish() was not called.
  ~TerminalPresenter() override;

  void changed(const Grid& cells, int cursorRow, int cursorColumn) override;
  void present(const Grid& cells, int cursorRow, int cursorColumn) override;
  // False when the output is not a terminal, or the terminal has failed or been
  // given up, or has been given back.
  bool shown() const override { return state_ == State::Drawing; }
  // Sends the pending changes at once, however recent the last frame.
  void beforeWait() noexcept override;

  // Sends the final cells, then gives the terminal back: the terminal's own
  // colours, line wrap on, the cursor shown at the screen's cursor (column 80
  // when it stands past the end), the alternate screen left. Waits at most
  // kStallMicros for the terminal. Later calls do nothing.
  void finish(const Grid& cells, int cursorRow, int cursorColumn);
  // Gives the terminal back as finish() does, for the process to be suspended,
  // waiting at most kLeaveMicros for it.
  void leave();
  // After leave(): sets a terminal of rows x columns up again and repaints every
  // cell. Does nothing when the terminal was not left or has been given up.
  void resume(int rows, int columns);

 private:
  // Where the presenter stands with its terminal. Every change of state goes
  // through enter(), which holds the only list of the moves allowed.
  enum class State {
    Off,       // not a terminal: nothing is ever sent
    Drawing,   // set up, frames go out
    Stalled,   // took no byte for kStallMicros: no frames, but given back at the end
    Gone,      // failed (closed, EIO): nothing more can reach it
    Left,      // given back for a suspension: resume() sets it up again
    Finished,  // given back for good
  };
  // Moves to next when the list allows it from the current state; returns
  // whether it moved.
  bool enter(State next);
  void note(const Grid& cells, int cursorRow, int cursorColumn) {
    cells_ = &cells;
    cursorRow_ = cursorRow;
    cursorColumn_ = cursorColumn;
  }
  void readClock();
  void frame(std::int64_t now);
  void compose(const Grid& cells);
  bool drain(std::int64_t waitMicros, std::int64_t now);
  // Sends the final cells when withFrame, then the restoring sequences, and
  // moves to next; a terminal that stalled is given back for good.
  void giveBack(bool withFrame, std::int64_t patience, State next);
  void appendRestore();
  void appendMove(int row, int column);
  void appendNumber(int value);

  TerminalSink& sink_;
  Clock& clock_;
  const bool colour_;
  State state_;
  int rows_;  // visible part of the grid
  int columns_;
  const Grid* cells_ = nullptr;  // the grid of the latest call
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool pending_ = false;  // a change since the latest frame
  // changed() calls while drawing until the next clock reading, and between
  // two readings.
  unsigned untilReading_ = 1;
  unsigned readingPeriod_ = 1;
  std::int64_t lastReading_;
  unsigned jitter_ = 0;  // counts frames, to move the clock reading after each
  std::int64_t lastFrame_;
  std::int64_t lastTaken_;  // when the terminal last took bytes, or was given new ones
  Grid shown_;              // what the terminal shows once it has taken out_
  std::string out_;         // bytes for the terminal; those before outTaken_ went out
  std::size_t outTaken_ = 0;
};

}  // namespace quillbay
