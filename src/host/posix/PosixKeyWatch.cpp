#include "host/posix/PosixKeyWatch.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace quillbay {

namespace {

// A job that has been moved to the background may still set its terminal back:
// with SIGTTOU held, the change is made instead of stopping the job.
class TerminalChangeFromAnywhere {
 public:
  TerminalChangeFromAnywhere() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &before_);
  }
  ~TerminalChangeFromAnywhere() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  TerminalChangeFromAnywhere(const TerminalChangeFromAnywhere&) = delete;
  TerminalChangeFromAnywhere& operator=(const TerminalChangeFromAnywhere&) = delete;

 private:
  sigset_t before_;
};

bool foregroundTerminal() {
  return ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

}  // namespace

PosixKeyWatch::PosixKeyWatch(bool wanted) {
  if (wanted && take()) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

PosixKeyWatch::~PosixKeyWatch() { giveBack(); }

bool PosixKeyWatch::take() {
  if (!foregroundTerminal() || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return false;
  termios keys = saved_;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 0;
  keys.c_cc[VTIME] = 0;
  watching_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
  return watching_;
}

void PosixKeyWatch::restore() {
  const TerminalChangeFromAnywhere anywhere;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

bool PosixKeyWatch::typed() {
  if (typed_ || !watching_) return typed_;
  unsigned char keys[64];
  const ssize_t n = ::read(STDIN_FILENO, keys, sizeof keys);
  if (n < 0 && errno != EINTR && errno != EAGAIN) {
    // The terminal is gone (EIO): nothing more can be typed on it.
    restore();
    watching_ = false;
  }
  for (ssize_t i = 0; i < n; ++i) {
    // Ctrl-D is what the terminal sends for an end of file.
    if (keys[i] != saved_.c_cc[VEOF]) typed_ = true;
  }
  return typed_;
}

void PosixKeyWatch::leave() {
  if (!watching_) return;
  restore();
  watching_ = false;
  left_ = true;
}

void PosixKeyWatch::resume() {
  if (left_) take();
  left_ = false;
}

void PosixKeyWatch::giveBack() {
  if (!watching_) return;
  restore();
  const TerminalChangeFromAnywhere anywhere;
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  watching_ = false;
}

}  // namespace quillbay
