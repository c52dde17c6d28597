// ErrorOutput is the run's standard error: a std::ostream whose lines (causes,
// warnings) each go to a TerminalSink as they are written, in one offer that
// waits a little and never blocks the run, so that a reader that stopped
// reading (a full pipe) cannot hold it: a line the output does not take in
// time is left out and counted. Every line stays under 1 KiB. While the screen
// is drawn on the same terminal, lines are held instead, up to a bound, and
// written once it is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "host/TerminalSink.h"

namespace quillbay {

class ErrorOutput {
 public:
  // The most a line takes before its line end; a longer one keeps its start
  // and its end around "...", no \xHH escape split.
  static constexpr std::size_t kLineLimit = 1000;
  // The most that waits while lines are held; what comes after is counted as
  // left out.
  static constexpr std::size_t kHeldLimit = 64 * 1024;
  // How long one line may wait for the output to take it; none while the
  // output took nothing since the last line left out.
  static constexpr std::int64_t kWaitMicros = 20'000;

  // sink must outlive the output.
  explicit ErrorOutput(TerminalSink& sink) : buffer_(*this), stream_(&buffer_), sink_(sink) {}
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;
  // Finishes what finish() did not.
  ~ErrorOutput() { finish(); }

  // Where the lines are written; each ends in '\n'.
  std::ostream& stream() { return stream_; }
  // Lines wait from now on, until release().
  void hold() { holding_ = true; }
  // Writes the lines held, then each line as it comes.
  void release();
  // How many lines were left out so far.
  std::uint64_t leftOut() const { return leftOut_; }
  // Writes what is left of an unended line and the lines held, then one line
  // that says how many lines were left out since the last finish(), when any
  // were.
  void finish();

 private:
  class LineBuffer final : public std::streambuf {
   public:
    explicit LineBuffer(ErrorOutput& output) : output_(output) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;

   private:
    ErrorOutput& output_;
  };

  // Adds bytes to the line being written; a '\n' ends it.
  void put(std::string_view bytes);
  // The line gathered so far, cut to kLineLimit, then starts the next one.
  std::string takeLine();
  // Holds or offers one line with its line end.
  void emit(const std::string& line);
  void offer(std::string_view line);

  LineBuffer buffer_;
  std::ostream stream_;
  TerminalSink& sink_;
  // The line being written: its first bytes, and the last ones of the rest
  // (trimmed now and then once it is long), with the count of all.
  std::string head_;
  std::string tail_;
  std::size_t lineBytes_ = 0;
  bool holding_ = false;
  std::string held_;
  std::uint64_t leftOut_ = 0;
  std::uint64_t told_ = 0;  // of leftOut_, the lines a finish() told of
  bool stalled_ = false;    // the output took nothing since a line was left out
  bool broken_ = false;     // a line was taken in part: the next one starts on a line of its own
};

}  // namespace quillbay
