/*
 * Keeps the latest stop signal in one sig_atomic_t, which the handler writes and pending() reads,
 * so the two need no lock.
 */
#include "platform/SignalFlag.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quillbay {

namespace {

// The one global of the program: the signal that asked the run to stop.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void noteStop(int signal) {
  // tcgetattr and write may set errno, for instance when output goes to a file; the interrupted
  // code may be about to read its own value.
  const int savedErrno = errno;
  stopSignal = signal;
  termios mode;
  if (::tcgetattr(STDOUT_FILENO, &mode) == 0) {
    [[maybe_unused]] const ssize_t ignored =
        ::write(STDOUT_FILENO, SignalFlag::kRestore.data(), SignalFlag::kRestore.size());
  }
  errno = savedErrno;
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL || handler == SIG_IGN ? 0 : SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void SignalFlag::install() {
  setAction(SIGINT, noteStop);
  setAction(SIGTERM, noteStop);
  setAction(SIGPIPE, SIG_IGN);
}

int SignalFlag::pending() { return stopSignal; }

void SignalFlag::reraise(int signal) {
  // With noteStop still in place, the raise would only note the signal again and the process would
  // not end by it.
  setAction(signal, SIG_DFL);
  std::raise(signal);
}

void SignalFlag::reset() {
  setAction(SIGINT, SIG_DFL);
  setAction(SIGTERM, SIG_DFL);
  setAction(SIGPIPE, SIG_DFL);
  stopSignal = 0;
}

}  // namespace quillbay
