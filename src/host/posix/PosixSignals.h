// PosixSignals connects the host's stop and suspend signals to a StopFlag: the
// handler only records the signal in the flag; the run notices it, closes its
// files and restores the terminal, and main then raises the signal again so
// that the shell sees it. SIGTSTP is noted as a suspension, which the run acts
// on through stopHere().
#pragma once

#include "host/StopFlag.h"

namespace quillbay {

class PosixSignals {
 public:
  PosixSignals() = delete;

  // Installs the handlers: SIGINT, SIGTERM, SIGHUP and SIGQUIT note a stop,
  // SIGTSTP a suspension (interrupted reads and writes are restarted; waits in
  // poll and sleeps are cut short). Ignores SIGPIPE, so that a terminal that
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
  // Puts back the default actions and forgets the flag; for tests that raise a
  // signal on purpose.
  static void reset();
};

}  // namespace quillbay
