// TerminalPresenter shows the screen's cells on a real terminal with ECMA-48
// sequences and UTF-8 glyphs. It keeps a copy of what the terminal shows and
// sends only the cells that differ, at most about 60 frames a second, one write
// per frame; a terminal that fails, or output that is not a terminal, never
// fails the run. It never raises.
#pragma once

#include <cstdint>
#include <string>

#include "console/Cell.h"
#include "console/ScreenOutput.h"
#include "host/Clock.h"
#include "host/TerminalSink.h"

namespace quillbay {

class TerminalPresenter : public ScreenOutput {
 public:
  // Frames go out at most this often, and the clock is read only every so many
  // changed() calls.
  static constexpr std::int64_t kFrameMicros = 16'667;
  static constexpr int kCallsPerClockReading = 256;

  // Draws through sink as on a terminal of rows x columns when isTerminal; sink
  // and clock must outlive the presenter.
  TerminalPresenter(TerminalSink& sink, Clock& clock, bool isTerminal, int rows, int columns);
  // Restores the terminal as finish() does, at the last cursor it was given,
  // when finish() was not called.
  ~TerminalPresenter() override;

  void changed(const Grid& cells, int cursorRow, int cursorColumn) override;
  void present(const Grid& cells, int cursorRow, int cursorColumn) override;

  // Sends the final cells, resets the colours, turns line wrap back on, shows the
  // cursor and leaves it at the screen's cursor (column 80 when it stands past
  // the end). Does not raise; later calls do nothing.
  void finish(const Grid& cells, int cursorRow, int cursorColumn);

  // False when the output is not a terminal or the terminal has failed.
  bool drawing() const { return drawing_; }

 private:
  void readClock(const Grid& cells);
  void note(int cursorRow, int cursorColumn);
  void frame(const Grid& cells, std::int64_t now);
  void restore(int cursorRow, int cursorColumn);
  void appendMove(int row, int column);
  void appendColour(Colour colour);
  void appendNumber(int value);
  void send();

  TerminalSink& sink_;
  Clock& clock_;
  bool drawing_;
  bool finished_ = false;
  int rows_;     // visible part of the grid
  int columns_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int calls_ = 0;
  std::int64_t lastFrame_;
  Grid shown_;  // what the terminal shows
  std::string out_;
};

}  // namespace quillbay
