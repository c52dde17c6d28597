// FdTerminalSink sends the presenter's bytes to a file descriptor, whole, across
// partial writes and interrupted calls.
#pragma once

#include <string_view>

#include "platform/TerminalSink.h"

namespace quillbay {

class FdTerminalSink : public TerminalSink {
 public:
  // fd is not owned and must stay open while the sink is used.
  explicit FdTerminalSink(int fd) : fd_(fd) {}

  bool send(std::string_view bytes) override;

 private:
  int fd_;
};

}  // namespace quillbay
