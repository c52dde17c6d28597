#include "terminal/TerminalPresenter.h"

#include <algorithm>
#include <charconv>

#include "terminal/Cp437.h"
#include "terminal/SgrColour.h"

namespace quillbay {

namespace {

// Cursor hidden, line wrap off (so that the last cell of the last row never
// scrolls), the whole terminal blank in its own colours.
constexpr std::string_view kStart = "\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

// A cell no screen can hold, so that the first frame sends every cell.
constexpr Cell kUnknown{0, Colour{0xFF, 0xFF}};

// Colours back to the terminal's own, line wrap on, the cursor shown.
constexpr std::string_view kRestore = "\x1b[0m\x1b[?7h\x1b[?25h";

}  // namespace

TerminalPresenter::TerminalPresenter(TerminalSink& sink, Clock& clock, bool isTerminal,
                                     int rows, int columns)
    : sink_(sink),
      clock_(clock),
      drawing_(isTerminal),
      rows_(std::clamp(rows, 0, kScreenRows)),
      columns_(std::clamp(columns, 0, kScreenColumns)),
      lastFrame_(clock.elapsedMicros()) {
  for (auto& line : shown_) line.fill(kUnknown);
  if (!drawing_) return;
  out_.reserve(std::size_t{kScreenRows} * kScreenColumns * 24);
  out_ = kStart;
  send();
}

TerminalPresenter::~TerminalPresenter() {
  if (!finished_) restore(cursorRow_, cursorColumn_);
}

void TerminalPresenter::note(int cursorRow, int cursorColumn) {
  cursorRow_ = cursorRow;
  cursorColumn_ = cursorColumn;
}

void TerminalPresenter::changed(const Grid& cells, int cursorRow, int cursorColumn) {
  // Called on every change: kept to a few stores and a count.
  note(cursorRow, cursorColumn);
  if (!drawing_ || ++calls_ < kCallsPerClockReading) return;
  readClock(cells);
}

void TerminalPresenter::readClock(const Grid& cells) {
  calls_ = 0;
  const std::int64_t now = clock_.elapsedMicros();
  if (now - lastFrame_ >= kFrameMicros) frame(cells, now);
}

void TerminalPresenter::present(const Grid& cells, int cursorRow, int cursorColumn) {
  note(cursorRow, cursorColumn);
  if (drawing_) frame(cells, clock_.elapsedMicros());
}

void TerminalPresenter::finish(const Grid& cells, int cursorRow, int cursorColumn) {
  if (finished_) return;
  finished_ = true;
  note(cursorRow, cursorColumn);
  if (drawing_) frame(cells, clock_.elapsedMicros());
  restore(cursorRow, cursorColumn);
}

void TerminalPresenter::frame(const Grid& cells, std::int64_t now) {
  lastFrame_ = now;
  calls_ = 0;
  out_.clear();
  out_ += kFrameBegin;
  const std::size_t empty = out_.size();
  // Where the terminal's cursor stands and which colour it writes in; neither is
  // trusted from one frame to the next.
  int atRow = -1;
  int atColumn = -1;
  bool colourKnown = false;
  Colour colour;
  for (int r = 0; r < rows_; ++r) {
    for (int c = 0; c < columns_; ++c) {
      const Cell& cell = cells[r][c];
      if (cell == shown_[r][c]) continue;
      if (r != atRow || c != atColumn) appendMove(r + 1, c + 1);
      if (!colourKnown || !(cell.colour == colour)) {
        appendColour(cell.colour);
        colour = cell.colour;
        colourKnown = true;
      }
      out_ += Cp437::utf8(cell.glyph);
      shown_[r][c] = cell;
      atRow = r;
      atColumn = c + 1;
    }
  }
  if (out_.size() == empty) return;
  out_ += kFrameEnd;
  send();
}

void TerminalPresenter::restore(int cursorRow, int cursorColumn) {
  if (!drawing_) return;
  out_.clear();
  out_ += kRestore;
  const int row = std::clamp(cursorRow, 1, std::max(rows_, 1));
  const int column = std::clamp(cursorColumn, 1, std::max(columns_, 1));
  appendMove(row, column);
  send();
}

void TerminalPresenter::appendMove(int row, int column) {
  out_ += "\x1b[";
  appendNumber(row);
  out_ += ';';
  appendNumber(column);
  out_ += 'H';
}

void TerminalPresenter::appendColour(Colour colour) { SgrColour::append(out_, colour); }

void TerminalPresenter::appendNumber(int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

void TerminalPresenter::send() {
  if (!sink_.send(out_)) drawing_ = false;
}

}  // namespace quillbay
