// RecordingScreenOutput is the test double for the display: it counts the changed()
// and present() calls, keeps the last state it was given and the last one that
// present() was asked to show, and on request every state that changed() handed
// over. It can play a display that is not shown.
#pragma once

#include <vector>

#include "console/Cell.h"
#include "console/ScreenOutput.h"

namespace quillbay {

class RecordingScreenOutput : public ScreenOutput {
 public:
  void changed(const Grid& cells, int cursorRow, int cursorColumn) override;
  void present(const Grid& cells, int cursorRow, int cursorColumn) override;
  bool shown() const override { return shown_; }

  // Plays a display that nobody sees (not a terminal, or one given up).
  void setShown(bool shown) { shown_ = shown; }

  // From now on keep a copy of the grid at every changed() call.
  void keepHistory() { keepHistory_ = true; }

  int changedCalls() const { return changedCalls_; }
  int presentCalls() const { return presentCalls_; }
  const Grid& lastGrid() const { return last_; }
  int lastRow() const { return row_; }
  int lastColumn() const { return column_; }
  const Grid& lastPresented() const { return presented_; }
  const std::vector<Grid>& history() const { return history_; }

 private:
  void record(const Grid& cells, int cursorRow, int cursorColumn);

  int changedCalls_ = 0;
  int presentCalls_ = 0;
  Grid last_{};
  Grid presented_{};
  int row_ = 0;
  int column_ = 0;
  bool keepHistory_ = false;
  bool shown_ = true;
  std::vector<Grid> history_;
};

}  // namespace quillbay
