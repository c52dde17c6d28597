// RecordingTerminalSink is the test double for the terminal: it keeps every byte
// it took and counts the attempts. It can fail from a chosen attempt on, as a
// terminal that was closed does, and take only so many bytes per offer, as a
// slow terminal does (none: a stalled one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "host/TerminalSink.h"

namespace quillbay {

class RecordingTerminalSink : public TerminalSink {
 public:
  bool send(std::string_view bytes) override;
  Taken offer(std::string_view bytes, std::int64_t waitMicros) override;
  void discard() override {
    ++discards_;
    if (resumeOnDiscard_) takeAll();
  }

  // Attempt number k (counted from 1) and every later one fail and keep nothing.
  void failFrom(int k) { failFrom_ = k; }
  // Each later offer takes at most n bytes; send() is not limited.
  void takeAtMost(std::size_t n) { limit_ = n; }
  void takeAll() { limit_ = std::numeric_limits<std::size_t>::max(); }
  // Takes nothing until discard() is called, then everything: a terminal
  // stopped by Ctrl-S, or whose reader stopped reading.
  void stallUntilDiscard() {
    limit_ = 0;
    resumeOnDiscard_ = true;
  }

  const std::string& bytes() const { return bytes_; }
  // Forgets the bytes kept so far; the count of attempts goes on.
  void clear() { bytes_.clear(); }
  // Every attempted send and offer, the failed ones included.
  int sends() const { return sends_; }
  // The wait that the latest offer was allowed.
  std::int64_t lastWaitMicros() const { return lastWait_; }
  int discards() const { return discards_; }

 private:
  std::string bytes_;
  int sends_ = 0;
  int failFrom_ = 0;
  std::size_t limit_ = std::numeric_limits<std::size_t>::max();
  std::int64_t lastWait_ = 0;
  int discards_ = 0;
  bool resumeOnDiscard_ = false;
};

}  // namespace quillbay
