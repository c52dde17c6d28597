// TerminalSink is where terminal output goes: a file descriptor on a real run, a
// recording double in tests. The screen's presenter offers its bytes without
// waiting, so that a slow or stalled terminal never holds the run; the viewer
// sends whole pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillbay {

class TerminalSink {
 public:
  // What an offer did: how many leading bytes the terminal took, and whether it
  // is gone (closed, EIO, EPIPE), so that nothing more should be offered.
  struct Taken {
    std::size_t bytes = 0;
    bool gone = false;
  };

  TerminalSink() = default;
  TerminalSink(const TerminalSink&) = delete;
  TerminalSink& operator=(const TerminalSink&) = delete;
  virtual ~TerminalSink() = default;

  // Sends all the bytes, however long the output takes them. Returns false when
  // the output can take no more: a terminal that goes away is not a failure of
  // the run, the presenter just stops drawing.
  virtual bool send(std::string_view bytes) = 0;
  // Hands over as many leading bytes as the terminal takes within waitMicros
  // (0: only what it takes at once); never waits longer, and no longer than a
  // few hundredths of a second once the run has been asked to stop. A sink
  // that cannot tell how much its output takes at once sends all.
  virtual Taken offer(std::string_view bytes, std::int64_t waitMicros) = 0;
  // Drops the bytes already handed over that the terminal has not shown yet,
  // and lets output stopped by flow control (Ctrl-S) go on, so that what is
  // offered next reaches a terminal that stalled.
  virtual void discard() = 0;
};

}  // namespace quillbay
