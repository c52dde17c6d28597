// ScreenOutput is where the screen's cells go: the terminal presenter on a real run, a
// recording double in tests. Screen calls it after every operation.
#pragma once

#include "console/Cell.h"

namespace quillbay {

class ScreenOutput {
 public:
  ScreenOutput() = default;
  ScreenOutput(const ScreenOutput&) = delete;
  ScreenOutput& operator=(const ScreenOutput&) = delete;
  virtual ~ScreenOutput() = default;

  // Called after every screen operation with the new state; it must cost a few
  // memory writes at most (no system call, no clock read on every call). It may
  // raise Interrupted when the run has been asked to stop.
  // cursorColumn is 81 when the cursor stands past column 80.
  virtual void changed(const Grid& cells, int cursorRow, int cursorColumn) = 0;
  // Called before a timed hold and at the end of the run, and on each wake-up
  // during a hold: the latest state must reach the display now.
  virtual void present(const Grid& cells, int cursorRow, int cursorColumn) = 0;
  // Whether someone can see the screen: false when it is not drawn on a
  // terminal, or no longer is. The timed holds are kept only while it is shown.
  virtual bool shown() const { return true; }
};

}  // namespace quillbay
