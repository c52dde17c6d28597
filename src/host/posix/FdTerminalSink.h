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
  // stop is noted there.
  explicit FdTerminalSink(int fd, const StopFlag* stop = nullptr) : fd_(fd), stop_(stop) {}

  bool send(std::string_view bytes) override;
  // The descriptor usually shares its open file description with the shell, so
  // its status flags stay as they are except for the length of one write call,
  // which is made non-blocking and restored at once.
  Taken offer(std::string_view bytes, std::int64_t waitMicros) override;

  bool isTerminal() const;
  // Rows and columns of the terminal; 25 x 80 when it does not say.
  std::pair<int, int> size() const;

 private:
  // Writes what the descriptor takes at once: the count, 0 when it takes
  // nothing now, -1 when it is gone.
  long writeNow(std::string_view bytes);

  int fd_;
  const StopFlag* stop_;
};

}  // namespace quillbay
