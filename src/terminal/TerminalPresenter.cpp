#include "terminal/TerminalPresenter.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "host/Cp437.h"
#include "terminal/SgrColour.h"

namespace quillbay {

namespace {

// The alternate screen (the shell's contents are kept aside), cursor hidden,
// line wrap off (so that the last cell of the last row never scrolls), the whole
// terminal blank in its own colours.
constexpr std::string_view kStart = "\x1b[?1049h\x1b[?25l\x1b[?7l\x1b[0m\x1b[2J";
constexpr std::string_view kFrameBegin = "\x1b[?2026h";
constexpr std::string_view kFrameEnd = "\x1b[?2026l";

// A cell no screen can hold, so that the first frame sends every cell.
constexpr Cell kUnknown{0, Colour{0xFF, 0xFF}};

// Colours back to the terminal's own, line wrap on, the cursor shown; then,
// after the cursor is placed, the shell's screen back.
constexpr std::string_view kRestore = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kLeave = "\x1b[?1049l";

}  // namespace

TerminalPresenter::TerminalPresenter(TerminalSink& sink, Clock& clock, bool onTerminal, int rows,
                                     int columns, bool colour)
    : sink_(sink),
      clock_(clock),
      colour_(colour),
      state_(onTerminal ? State::Drawing : State::Off),
      rows_(std::clamp(rows, 0, kScreenRows)),
      columns_(std::clamp(columns, 0, kScreenColumns)),
      lastReading_(clock.elapsedMicros()),
      lastFrame_(lastReading_),
      lastTaken_(lastFrame_) {
  for (auto& line : shown_) line.fill(kUnknown);
  if (state_ != State::Drawing) return;
  out_.reserve(std::size_t{kScreenRows} * kScreenColumns * 24);
  out_ = kStart;
  drain(0, lastFrame_);
}

TerminalPresenter::~TerminalPresenter() { giveBack(false, kStallMicros, State::Finished); }

bool TerminalPresenter::enter(State next) {
  bool allowed = false;
  switch (state_) {
    case State::Drawing:
      allowed = next == State::Stalled || next == State::Gone || next == State::Left ||
                next == State::Finished;
      break;
    case State::Stalled:
      allowed = next == State::Gone || next == State::Finished;
      break;
    case State::Left:
      allowed = next == State::Drawing || next == State::Finished;
      break;
    case State::Off:
    case State::Gone:
    case State::Finished:
      break;
  }
  if (allowed) state_ = next;
  return allowed;
}

void TerminalPresenter::changed(const Grid& cells, int cursorRow, int cursorColumn) {
  // Called on every change: kept to a few stores and a count.
  note(cells, cursorRow, cursorColumn);
  pending_ = true;
  if (state_ != State::Drawing || --untilReading_ != 0) return;
  readClock();
}

void TerminalPresenter::readClock() {
  const std::int64_t now = clock_.elapsedMicros();
  // Readings come a few times a frame however often changes come: the period
  // halves while they come slowly and doubles back while they come fast.
  const std::int64_t since = now - lastReading_;
  lastReading_ = now;
  if (since > kFrameMicros / 4 && readingPeriod_ > 1) {
    readingPeriod_ /= 2;
  } else if (since < kFrameMicros / 16 && readingPeriod_ < kCallsPerClockReading) {
    readingPeriod_ *= 2;
  }
  untilReading_ = readingPeriod_;
  if (now - lastFrame_ >= kFrameMicros) frame(now);
}

void TerminalPresenter::present(const Grid& cells, int cursorRow, int cursorColumn) {
  note(cells, cursorRow, cursorColumn);
  if (state_ == State::Drawing) frame(clock_.elapsedMicros());
}

void TerminalPresenter::beforeWait() noexcept {
  if (pending_ && state_ == State::Drawing) frame(clock_.elapsedMicros());
}

void TerminalPresenter::finish(const Grid& cells, int cursorRow, int cursorColumn) {
  note(cells, cursorRow, cursorColumn);
  giveBack(true, kStallMicros, State::Finished);
}

void TerminalPresenter::leave() { giveBack(true, kLeaveMicros, State::Left); }

void TerminalPresenter::resume(int rows, int columns) {
  if (!enter(State::Drawing)) return;
  rows_ = std::clamp(rows, 0, kScreenRows);
  columns_ = std::clamp(columns, 0, kScreenColumns);
  for (auto& line : shown_) line.fill(kUnknown);
  out_.clear();
  outTaken_ = 0;
  out_ += kStart;
  if (cells_ != nullptr) compose(*cells_);
  pending_ = false;
  lastFrame_ = lastTaken_ = clock_.elapsedMicros();
  drain(0, lastFrame_);
}

void TerminalPresenter::frame(std::int64_t now) {
  lastFrame_ = now;
  // The next clock reading after a frame comes 0 to 3 calls early in turn, so
  // that a spinner turned once a call (four faces) is not caught in the same
  // face at every frame.
  untilReading_ -= std::min(untilReading_ - 1, ++jitter_ & 3);
  // A terminal still busy with an earlier frame gets the latest cells once it
  // has taken that one, not a queue of frames behind it.
  if (!drain(0, now) || cells_ == nullptr) return;
  pending_ = false;
  lastTaken_ = now;
  compose(*cells_);
  drain(0, now);
}

void TerminalPresenter::compose(const Grid& cells) {
  const std::size_t before = out_.size();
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
      if (colour_ && (!colourKnown || !(cell.colour == colour))) {
        SgrColour::append(out_, cell.colour);
        colour = cell.colour;
        colourKnown = true;
      }
      out_ += Cp437::utf8(cell.glyph);
      shown_[r][c] = cell;
      atRow = r;
      atColumn = c + 1;
    }
  }
  if (out_.size() == empty) {
    out_.resize(before);
    return;
  }
  out_ += kFrameEnd;
}

bool TerminalPresenter::drain(std::int64_t waitMicros, std::int64_t now) {
  if (outTaken_ == out_.size()) return true;
  const TerminalSink::Taken taken =
      sink_.offer(std::string_view(out_).substr(outTaken_), waitMicros);
  if (taken.gone) {
    enter(State::Gone);
    out_.clear();
    outTaken_ = 0;
    return false;
  }
  outTaken_ += taken.bytes;
  if (outTaken_ == out_.size()) {
    out_.clear();
    outTaken_ = 0;
    return true;
  }
  if (taken.bytes > 0) {
    lastTaken_ = now;
  } else if (waitMicros > 0 || now - lastTaken_ >= kStallMicros) {
    enter(State::Stalled);
  }
  return false;
}

void TerminalPresenter::giveBack(bool withFrame, std::int64_t patience, State next) {
  std::int64_t now = clock_.elapsedMicros();
  if (state_ == State::Drawing) {
    // A terminal is waited for until it has taken no byte for kStallMicros in
    // all, counted from when it was last given new bytes or last took some, and
    // for no more than patience now.
    const auto budget = [&] {
      return std::clamp<std::int64_t>(kStallMicros - (now - lastTaken_), 0, patience);
    };
    if (out_.empty()) lastTaken_ = now;
    if (withFrame && cells_ != nullptr && drain(budget(), now)) {
      now = clock_.elapsedMicros();
      lastTaken_ = now;
      compose(*cells_);
    }
    if (state_ == State::Drawing) {
      appendRestore();
      drain(budget(), now);
    }
  }
  if (state_ == State::Stalled) {
    // What the terminal did not take is dropped, so that the restoring
    // sequences reach it at once, and a frame cut short is ended first. It is
    // not set up again after a suspension.
    out_.clear();
    outTaken_ = 0;
    sink_.discard();
    out_ += kFrameEnd;
    appendRestore();
    drain(0, now);
    next = State::Finished;
  }
  enter(next);
}

void TerminalPresenter::appendRestore() {
  out_ += kRestore;
  const int row = std::clamp(cursorRow_, 1, std::max(rows_, 1));
  const int column = std::clamp(cursorColumn_, 1, std::max(columns_, 1));
  appendMove(row, column);
  out_ += kLeave;
}

void TerminalPresenter::appendMove(int row, int column) {
  out_ += "\x1b[";
  appendNumber(row);
  out_ += ';';
  appendNumber(column);
  out_ += 'H';
}

void TerminalPresenter::appendNumber(int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out_.append(digits, result.ptr);
}

}  // namespace quillbay
