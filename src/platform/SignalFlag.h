// SignalFlag notes that SIGINT or SIGTERM asked the run to stop. The handler only
// records the signal and, when standard output is a terminal, writes the restore
// string to it; the run notices the flag, closes its files, and main re-raises
// the signal so that the shell sees it.
#pragma once

#include <string_view>

namespace quillbay {

class SignalFlag {
 public:
  SignalFlag() = delete;

  // Colours back to the terminal's own, line wrap on, the cursor shown.
  static constexpr std::string_view kRestore = "\x1b[0m\x1b[?7h\x1b[?25h";

  // Installs the handlers for SIGINT and SIGTERM (interrupted reads and writes
  // are restarted) and ignores SIGPIPE, so that a terminal that goes away shows
  // up as a failed write instead of ending the program.
  static void install();
  // The signal that asked the run to stop, or 0. One load; safe on every tick.
  static int pending();
  // Puts back the default action of the signal and raises it again. Returns only
  // when the signal does not end the program.
  static void reraise(int signal);
  // Forgets a noted signal and puts back the default actions of SIGINT, SIGTERM
  // and SIGPIPE; for tests that raise a signal on purpose.
  static void reset();
};

}  // namespace quillbay
