// FdTerminalSink writes to a file descriptor: whole, across partial writes and
// interrupted calls, for the viewer's pages; or without blocking, for the
// screen, so that a terminal that stops reading never holds the run. It also
// tells whether the descriptor is a terminal, and its size.
#pragma once

#include <string_view>
#include <utility>

#include "host/StopFlag.h"
#include "host/TerminalSink.h"

namespace quillbay {

class FdTerminalSink : public TerminalSink {
 public:
  // fd is not owned and must stay open while the sink is used. stop, when
  // given, must outlive the sink: an offer that waits gives up soon after a
  // stop is noted there. On a terminal, offers go through a description of the
  // sink's own, opened non-blocking, so that the flags of the one the shell
  // shares stay as they are.
  explicit FdTerminalSink(int fd, const StopFlag* stop = nullptr);
  ~FdTerminalSink() override;
  FdTerminalSink(const FdTerminalSink&) = delete;
  FdTerminalSink& operator=(const FdTerminalSink&) = delete;

  bool send(std::string_view bytes) override;
  // Where the sink has no description of its own (not a terminal, or the
  // terminal could not be opened again), the status flags are made
  // non-blocking for the length of one write call and restored at once.
  Taken offer(std::string_view bytes, std::int64_t waitMicros) override;
  // Flushes the terminal's output queue and restarts output stopped by Ctrl-S;
  // the terminal's settings are as they were afterwards. Left alone by a run in
  // the background, which may not change its terminal.
  void discard() override;

  bool isTerminal() const;
  // Rows and columns of the terminal; 25 x 80 when it does not say.
  std::pair<int, int> size() const;

 private:
  // Writes what the descriptor takes at once: the count, 0 when it takes
  // nothing now, -1 when it is gone.
  long writeNow(std::string_view bytes);
  int offerFd() const { return own_ >= 0 ? own_ : fd_; }

  int fd_;
  int own_ = -1;  // the terminal opened again, non-blocking; -1 when none
  const StopFlag* stop_;
};

}  // namespace quillbay
