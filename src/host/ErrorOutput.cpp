#include "host/ErrorOutput.h"

#include <algorithm>

namespace quillbay {

namespace {

constexpr std::size_t kHeadLimit = ErrorOutput::kLineLimit / 2;
constexpr std::size_t kTailLimit = ErrorOutput::kLineLimit - kHeadLimit - 3;

// How many of the last bytes of text belong to a \xHH escape that the end of
// text cuts (a backslash, then nothing, an x, or an x and one digit).
std::size_t cutEscape(std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    if (text[text.size() - back] == '\\') return back;
  }
  return 0;
}

// How many of the first bytes of text finish an escape that began before it:
// before is what precedes text.
std::size_t escapeRest(std::string_view before, std::string_view text) {
  for (std::size_t back = 1; back <= 3 && back <= before.size(); ++back) {
    if (before[before.size() - back] == '\\') return std::min(text.size(), 4 - back);
  }
  return 0;
}

}  // namespace

ErrorOutput::LineBuffer::int_type ErrorOutput::LineBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  output_.put(std::string_view(&byte, 1));
  return c;
}

std::streamsize ErrorOutput::LineBuffer::xsputn(const char* bytes, std::streamsize count) {
  output_.put(std::string_view(bytes, static_cast<std::size_t>(count)));
  return count;
}

void ErrorOutput::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    const std::size_t intoHead =
        std::min(part.size(), kLineLimit - std::min(kLineLimit, head_.size()));
    head_ += part.substr(0, intoHead);
    tail_ += part.substr(intoHead);
    lineBytes_ += part.size();
    if (tail_.size() > 4 * kLineLimit) tail_.erase(0, tail_.size() - kLineLimit);
    if (end == std::string_view::npos) return;
    emit(takeLine());
    bytes.remove_prefix(end + 1);
  }
}

std::string ErrorOutput::takeLine() {
  std::string line;
  if (lineBytes_ <= kLineLimit) {
    line = head_ + tail_;
  } else {
    // head_ is full, so the line's last bytes are those of head_ and tail_
    // together, past the start that the line keeps.
    std::string_view head = std::string_view(head_).substr(0, kHeadLimit);
    head.remove_suffix(cutEscape(head));
    const std::string rest = head_ + tail_;
    std::size_t from = rest.size() - kTailLimit;
    from += escapeRest(std::string_view(rest).substr(0, from), std::string_view(rest).substr(from));
    line = std::string(head) + "..." + rest.substr(from);
  }
  head_.clear();
  tail_.clear();
  lineBytes_ = 0;
  return line;
}

void ErrorOutput::emit(const std::string& line) {
  if (!holding_) {
    offer(line + '\n');
  } else if (held_.size() + line.size() + 1 <= kHeldLimit) {
    held_ += line;
    held_ += '\n';
  } else {
    ++leftOut_;
  }
}

void ErrorOutput::offer(std::string_view line) {
  std::string text;
  if (broken_) {
    text = "\n";
    text += line;
    line = text;
  }
  const TerminalSink::Taken taken = sink_.offer(line, stalled_ ? 0 : kWaitMicros);
  if (taken.bytes == line.size()) {
    stalled_ = false;
    broken_ = false;
    return;
  }
  ++leftOut_;
  stalled_ = true;
  broken_ = taken.bytes > 0;
}

void ErrorOutput::release() {
  holding_ = false;
  std::string_view held = held_;
  while (!held.empty()) {
    const std::size_t end = held.find('\n');
    offer(held.substr(0, end + 1));
    held.remove_prefix(end + 1);
  }
  held_.clear();
}

void ErrorOutput::finish() {
  if (lineBytes_ > 0) emit(takeLine());
  release();
  if (leftOut_ == told_) return;
  const std::uint64_t count = leftOut_ - told_;
  told_ = leftOut_;
  // This line may be left out too; waiting for it once more is what the run
  // can still give.
  stalled_ = false;
  offer("quillbay: " + std::to_string(count) + (count == 1 ? " line" : " lines") +
        " of standard error left out: the output did not take " + (count == 1 ? "it" : "them") +
        " in time\n");
}

}  // namespace quillbay
