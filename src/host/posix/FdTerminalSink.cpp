#include "host/posix/FdTerminalSink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillbay {

namespace {

// How long send() lets a descriptor that will not take bytes keep it waiting.
constexpr int kStallMillis = 1000;
// An offer that waits looks at the stop flag this often, and once a stop is
// noted waits at most this much longer.
constexpr int kSliceMillis = 10;
constexpr std::int64_t kStopGraceMicros = 50'000;

std::int64_t monotonicMicros() {
  timespec stamp{};
  ::clock_gettime(CLOCK_MONOTONIC, &stamp);
  return static_cast<std::int64_t>(stamp.tv_sec) * 1'000'000 + stamp.tv_nsec / 1'000;
}

// The terminal behind fd opened again, write-only and non-blocking, or -1. The
// name must still lead to the same device.
int openAgain(int fd) {
  char name[256];
  struct stat given {};
  if (::isatty(fd) != 1 || ::ttyname_r(fd, name, sizeof name) != 0 || ::fstat(fd, &given) != 0) {
    return -1;
  }
  const int own = ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat opened {};
  if (::fstat(own, &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != given.st_rdev) {
    ::close(own);
    return -1;
  }
  return own;
}

}  // namespace

FdTerminalSink::FdTerminalSink(int fd, const StopFlag* stop)
    : fd_(fd), own_(openAgain(fd)), stop_(stop) {}

FdTerminalSink::~FdTerminalSink() {
  if (own_ >= 0) ::close(own_);
}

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

long FdTerminalSink::writeNow(std::string_view bytes) {
  if (own_ >= 0) {
    ssize_t written;
    do {
      written = ::write(own_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written >= 0) return static_cast<long>(written);
    return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0) return -1;
  const bool lend = (flags & O_NONBLOCK) == 0;
  if (lend && ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
  ssize_t written;
  do {
    written = ::write(fd_, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  const int error = errno;
  if (lend) ::fcntl(fd_, F_SETFL, flags);
  if (written >= 0) return static_cast<long>(written);
  return error == EAGAIN || error == EWOULDBLOCK ? 0 : -1;
}

TerminalSink::Taken FdTerminalSink::offer(std::string_view bytes, std::int64_t waitMicros) {
  Taken taken;
  const std::int64_t start = waitMicros > 0 ? monotonicMicros() : 0;
  std::int64_t stopDeadline = -1;
  while (taken.bytes < bytes.size()) {
    const long written = writeNow(bytes.substr(taken.bytes));
    if (written < 0) {
      taken.gone = true;
      return taken;
    }
    if (written > 0) {
      taken.bytes += static_cast<std::size_t>(written);
      continue;
    }
    if (waitMicros <= 0) return taken;
    const std::int64_t now = monotonicMicros();
    std::int64_t deadline = start + waitMicros;
    if (stop_ != nullptr && stop_->pending() != 0) {
      if (stopDeadline < 0) stopDeadline = now + kStopGraceMicros;
      deadline = std::min(deadline, stopDeadline);
    }
    if (now >= deadline) return taken;
    const int millis =
        static_cast<int>(std::clamp<std::int64_t>((deadline - now + 999) / 1000, 1, kSliceMillis));
    pollfd ready{offerFd(), POLLOUT, 0};
    if (::poll(&ready, 1, millis) > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 &&
        (ready.revents & POLLOUT) == 0) {
      taken.gone = true;
      return taken;
    }
  }
  return taken;
}

void FdTerminalSink::discard() {
  const int fd = offerFd();
  // A job in the background would be stopped for changing its terminal.
  const pid_t foreground = ::tcgetpgrp(fd);
  if (foreground >= 0 && foreground != ::getpgrp()) return;
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return;
  ::tcflush(fd, TCOFLUSH);
  if ((modes.c_iflag & IXON) == 0) {
    ::tcflow(fd, TCOON);
    return;
  }
  // While IXON is set, Linux keeps output stopped by Ctrl-S whatever tcflow
  // asks; clearing IXON restarts it, and setting it again leaves it running.
  termios unstopped = modes;
  unstopped.c_iflag &= static_cast<tcflag_t>(~IXON);
  ::tcsetattr(fd, TCSANOW, &unstopped);
  ::tcflow(fd, TCOON);
  ::tcsetattr(fd, TCSANOW, &modes);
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
