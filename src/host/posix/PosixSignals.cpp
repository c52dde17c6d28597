#include "host/posix/PosixSignals.h"

#include <csignal>

namespace quillbay {

namespace {

// The one global of the program: where the handler notes a signal.
std::atomic<StopFlag*> noteInto{nullptr};

extern "C" void noteStop(int signal) {
  if (StopFlag* flag = noteInto.load(std::memory_order_relaxed)) flag->raise(signal);
}

void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == SIG_DFL || handler == SIG_IGN ? 0 : SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void PosixSignals::install(StopFlag& flag) {
  noteInto.store(&flag, std::memory_order_relaxed);
  setAction(SIGINT, noteStop);
  setAction(SIGTERM, noteStop);
  setAction(SIGPIPE, SIG_IGN);
}

void PosixSignals::reraise(int signal) {
  setAction(signal, SIG_DFL);
  std::raise(signal);
}

void PosixSignals::reset() {
  setAction(SIGINT, SIG_DFL);
  setAction(SIGTERM, SIG_DFL);
  setAction(SIGPIPE, SIG_DFL);
  noteInto.store(nullptr, std::memory_order_relaxed);
}

}  // namespace quillbay
