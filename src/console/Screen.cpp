#include "console/Screen.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

namespace quillbay {

namespace {

constexpr int kPastEnd = kScreenColumns + 1;

// A hold sleeps this much past its end so that the first reading after the
// sleep is already beyond it.
constexpr std::int64_t kHoldMarginMicros = 1000;
// A hold wakes this often to look at the stop flag and the keys.
constexpr std::int64_t kStopCheckMicros = 50'000;

}  // namespace

Screen::Screen(ScreenOutput& output, Clock& clock, StopFlag& stop, KeyWatch& keys)
    : output_(output), clock_(clock), stop_(stop), keys_(keys) {}

void Screen::clear() {
  for (auto& line : cells_) line.fill(Cell{' ', colour_});
  row_ = 1;
  column_ = 1;
  changed();
}

void Screen::setColour(int foreground, int background) {
  setColourQuietly(foreground, background);
  changed();
}

void Screen::moveTo(int row, int column) {
  moveToQuietly(row, column);
  changed();
}

void Screen::endLine() {
  column_ = 1;
  if (row_ < kTextRows) {
    ++row_;
    return;
  }
  // Scroll the text area; row 25 stays as it is.
  std::copy(cells_.begin() + 1, cells_.begin() + kTextRows, cells_.begin());
  cells_[kTextRows - 1].fill(Cell{' ', colour_});
}

void Screen::put(unsigned char byte) {
  if (column_ == kPastEnd) endLine();
  cells_[row_ - 1][column_ - 1] = Cell{byte, colour_};
  ++column_;
}

void Screen::place(std::string_view text) {
  // Fit test: a text longer than what is left of the row starts on the next
  // one, unless it already starts in column 1.
  const std::size_t free = static_cast<std::size_t>(kPastEnd - column_);
  if (text.size() > free && column_ != 1) endLine();
  for (char byte : text) put(static_cast<unsigned char>(byte));
}

void Screen::write(std::string_view text) {
  place(text);
  changed();
}

void Screen::writeLine(std::string_view text) {
  place(text);
  endLine();
  changed();
}

void Screen::tabTo(int n) {
  int target = n;
  if (n < 1) {
    target = 1;
  } else if (n > kScreenColumns) {
    target = (n - 1) % kScreenColumns + 1;
  }
  int blanks = target - column_;
  if (target < column_) {
    endLine();
    blanks = target - 1;
  }
  for (int i = 0; i < blanks; ++i) put(' ');
  changed();
}

void Screen::resetTo(int foreground, int background) {
  clear();
  setColour(foreground, background);
  clear();
}

bool Screen::hold(int seconds) {
  const std::int64_t start = clock_.elapsedMicros();
  const std::int64_t length = std::int64_t{seconds} * 1'000'000;
  output_.present(cells_, row_, column_);
  for (;;) {
    stop_.check();
    if (!output_.shown()) return true;
    if (keys_.typed()) return false;
    const std::int64_t passed = clock_.elapsedMicros() - start;
    if (passed > length) return true;
    clock_.sleepMicros(std::min(length - passed + kHoldMarginMicros, kStopCheckMicros));
    output_.present(cells_, row_, column_);
  }
}

}  // namespace quillbay
