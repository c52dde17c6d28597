// PosixSignals connects the host's stop and suspend signals to a StopFlag: the
// handler only records the signal in the flag; the run notices it, closes its
// files and restores the terminal, and main then raises the signal again so
// that the shell sees it. SIGTSTP is noted as a suspension, which the run acts
// on through stopHere().
#pragma once

#include <signal.h>

#include <string>

#include "host/StopFlag.h"

namespace quillbay {

class PosixSignals {
 public:
  PosixSignals() = delete;

  // Installs the handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT note a stop,
  // and cut short the call they come in, which then fails with EINTR (a read
  // or write that waits, an open, a poll, a sleep), so that its caller sees the
  // stop at once; SIGTSTP notes a suspension, and the call it comes in goes on
  // (only waits in poll and sleeps are cut short). Ignores SIGPIPE, so that a terminal that
  // goes away shows up as a failed write instead of ending the program. flag
  // must outlive the handlers (until reset()).
  static void install(StopFlag& flag);
  // Stops the process as SIGTSTP does by default, and returns once it is
  // continued, with the handler in place again. In an orphaned process group,
  // where the host discards a stop, it returns at once.
  static void stopHere();
  // Puts back the default action of the signal and raises it again. Returns only
  // when the signal does not end the program. A SIGQUIT leaves no core image:
  // the run has already ended in order.
  static void reraise(int signal);
  // A stop signal's name ("SIGTERM"); "signal N" for any other.
  static std::string name(int signal);
  // Puts back the default actions and forgets the flag; for tests that raise a
  // signal on purpose.
  static void reset();

  // While it lives, only the stop signals note into flag, with no other
  // handler installed: for a program that keeps the default actions except
  // during one wait, which a stop must end (waits in poll are cut short). Its
  // end puts the earlier actions and flag back; flag must outlive it.
  class StopsNoted {
   public:
    explicit StopsNoted(StopFlag& flag);
    StopsNoted(const StopsNoted&) = delete;
    StopsNoted& operator=(const StopsNoted&) = delete;
    ~StopsNoted();

   private:
    struct sigaction saved_[4];
    StopFlag* previous_;
  };
};

}  // namespace quillbay
