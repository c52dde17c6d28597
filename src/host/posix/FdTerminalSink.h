// FdTerminalSink sends bytes to a file descriptor, whole, across partial writes
// and interrupted calls: the one place where the programs write everything to a
// descriptor. It also tells whether the descriptor is a terminal, and its size.
#pragma once

#include <string_view>
#include <utility>

#include "host/TerminalSink.h"

namespace quillbay {

class FdTerminalSink : public TerminalSink {
 public:
  // fd is not owned and must stay open while the sink is used.
  explicit FdTerminalSink(int fd) : fd_(fd) {}

  bool send(std::string_view bytes) override;

  bool isTerminal() const;
  // Rows and columns of the terminal; 25 x 80 when it does not say.
  std::pair<int, int> size() const;

 private:
  int fd_;
};

}  // namespace quillbay
