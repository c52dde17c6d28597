/*
 * Both entry points store the newest grid and cursor through record(), so the last state follows
 * whichever call came later, while the presented grid changes in present() alone.
 */
#include "testing/RecordingScreenOutput.h"

namespace quillbay {

void RecordingScreenOutput::record(const Grid& cells, int cursorRow, int cursorColumn) {
  last_ = cells;
  row_ = cursorRow;
  column_ = cursorColumn;
}

void RecordingScreenOutput::changed(const Grid& cells, int cursorRow, int cursorColumn) {
  ++changedCalls_;
  record(cells, cursorRow, cursorColumn);
  if (keepHistory_) history_.push_back(cells);
}

void RecordingScreenOutput::present(const Grid& cells, int cursorRow, int cursorColumn) {
  ++presentCalls_;
  record(cells, cursorRow, cursorColumn);
  presented_ = cells;
}

}  // namespace quillbay
