#include "host/posix/PosixSignals.h"

#include <sys/resource.h>

#include <csignal>
#include <iterator>

namespace quillbay {

namespace {

// The one global of the program: where the handler notes a signal.
std::atomic<StopFlag*> noteInto{nullptr};

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void noteStop(int signal) {
  if (StopFlag* flag = noteInto.load(std::memory_order_relaxed)) flag->raise(signal);
}

extern "C" void noteSuspend(int) {
  if (StopFlag* flag = noteInto.load(std::memory_order_relaxed)) flag->requestSuspend();
}

// A stop cuts short whatever call it comes in (the call fails with EINTR, and
// its caller looks at the flag); a suspension lets the call go on, and is acted
// on where the run next checks.
void setAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = handler == noteSuspend ? SA_RESTART : 0;
  ::sigaction(signal, &action, nullptr);
}

}  // namespace

void PosixSignals::install(StopFlag& flag) {
  // Stored before the handlers go in, so the first signal already has a flag to mark.
  noteInto.store(&flag, std::memory_order_relaxed);
  for (int signal : kStopSignals) setAction(signal, noteStop);
  setAction(SIGTSTP, noteSuspend);
  setAction(SIGPIPE, SIG_IGN);
}

void PosixSignals::stopHere() {
  setAction(SIGTSTP, SIG_DFL);
  // The process stops inside this call; the handler goes back in once it is continued.
  std::raise(SIGTSTP);
  setAction(SIGTSTP, noteSuspend);
}

void PosixSignals::reraise(int signal) {
  // The default action of SIGQUIT dumps core; a zero limit prevents the core file.
  if (signal == SIGQUIT) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
  }
  setAction(signal, SIG_DFL);
  std::raise(signal);
}

std::string PosixSignals::name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "signal " + std::to_string(signal);
  }
}

void PosixSignals::reset() {
  for (int signal : kStopSignals) setAction(signal, SIG_DFL);
  setAction(SIGTSTP, SIG_DFL);
  setAction(SIGPIPE, SIG_DFL);
  noteInto.store(nullptr, std::memory_order_relaxed);
}

PosixSignals::StopsNoted::StopsNoted(StopFlag& flag)
    : previous_(noteInto.exchange(&flag, std::memory_order_relaxed)) {
  static_assert(sizeof saved_ / sizeof saved_[0] == std::size(kStopSignals));
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], nullptr, &saved_[i]);
    setAction(kStopSignals[i], noteStop);
  }
}

PosixSignals::StopsNoted::~StopsNoted() {
  // Actions go back before the pointer, so a stop caught by noteStop in between still marks this
  // scope's flag.
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
    ::sigaction(kStopSignals[i], &saved_[i], nullptr);
  }
  noteInto.store(previous_, std::memory_order_relaxed);
}

}  // namespace quillbay
