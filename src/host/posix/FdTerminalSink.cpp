#include "host/posix/FdTerminalSink.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace quillbay {

namespace {

// How long a terminal that will not take bytes may keep us waiting.
constexpr int kStallMillis = 1000;

}  // namespace

bool FdTerminalSink::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd_, POLLOUT, 0};
      if (::poll(&ready, 1, kStallMillis) > 0 && (ready.revents & POLLOUT) != 0) continue;
    }
    return false;
  }
  return true;
}

bool FdTerminalSink::isTerminal() const { return ::isatty(fd_) == 1; }

std::pair<int, int> FdTerminalSink::size() const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return {25, 80};
}

}  // namespace quillbay
