// PosixSignals connects the host's stop signals to a StopFlag: the handler only
// records the signal in the flag; the run notices it, closes its files and
// restores the terminal, and main then raises the signal again so that the
// shell sees it.
#pragma once

#include "host/StopFlag.h"

namespace quillbay {

class PosixSignals {
 public:
  PosixSignals() = delete;

  // Installs the handlers for SIGINT and SIGTERM, noting into flag (interrupted
  // reads and writes are restarted), and ignores SIGPIPE, so that a terminal that
  // goes away shows up as a failed write instead of ending the program. flag must
  // outlive the handlers (until reset()).
  static void install(StopFlag& flag);
  // Puts back the default action of the signal and raises it again. Returns only
  // when the signal does not end the program.
  static void reraise(int signal);
  // Puts back the default actions and forgets the flag; for tests that raise a
  // signal on purpose.
  static void reset();
};

}  // namespace quillbay
