// RecordingTerminalSink is the test double for the terminal: it keeps every byte
// sent and counts the sends, and can fail from a chosen send on, as a terminal
// that was closed does.
#pragma once

#include <string>
#include <string_view>

#include "host/TerminalSink.h"

namespace quillbay {

class RecordingTerminalSink : public TerminalSink {
 public:
  bool send(std::string_view bytes) override;

  // Send number k (counted from 1) and every later one fail and keep nothing.
  void failFrom(int k) { failFrom_ = k; }

  const std::string& bytes() const { return bytes_; }
  // Forgets the bytes kept so far; the count of sends goes on.
  void clear() { bytes_.clear(); }
  // Every attempted send, the failed ones included.
  int sends() const { return sends_; }

 private:
  std::string bytes_;
  int sends_ = 0;
  int failFrom_ = 0;
};

}  // namespace quillbay
