// TerminalSink is where the terminal presenter's bytes go: a file descriptor on a
// real run, a recording double in tests.
#pragma once

#include <string_view>

namespace quillbay {

class TerminalSink {
 public:
  TerminalSink() = default;
  TerminalSink(const TerminalSink&) = delete;
  TerminalSink& operator=(const TerminalSink&) = delete;
  virtual ~TerminalSink() = default;

  // Sends all the bytes. Returns false when the terminal can take no more
  // (closed, EIO, EPIPE): a terminal that goes away is not a failure of the run,
  // the presenter just stops drawing.
  virtual bool send(std::string_view bytes) = 0;
};

}  // namespace quillbay
