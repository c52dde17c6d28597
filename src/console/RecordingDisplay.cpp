/*
 * Copies the grid and cursor at both kinds of hand-over, so later screen changes leave the record
 * as it was.
 */
#include "console/RecordingDisplay.h"

namespace quillbay {

void RecordingDisplay::record(const Grid& cells, int cursorRow, int cursorColumn) {
  last_ = cells;
  row_ = cursorRow;
  column_ = cursorColumn;
}

void RecordingDisplay::changed(const Grid& cells, int cursorRow, int cursorColumn) {
  ++changedCalls_;
  record(cells, cursorRow, cursorColumn);
  // One whole grid per change; present() adds none.
  if (keepHistory_) history_.push_back(cells);
}

void RecordingDisplay::present(const Grid& cells, int cursorRow, int cursorColumn) {
  ++presentCalls_;
  record(cells, cursorRow, cursorColumn);
  presented_ = cells;
}

}  // namespace quillbay
