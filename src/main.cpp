// quillbay: writes the board's daily download report. main() only wires the
// host adapters (files, clock, terminal, signals) into the run and passes its
// exit status on; a signal that stopped the run is raised again so the shell
// sees it.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "console/Screen.h"
#include "host/StopFlag.h"
#include "host/posix/FdTerminalSink.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PosixSignals.h"
#include "host/posix/SystemClock.h"
#include "run/RunSequence.h"
#include "terminal/TerminalPresenter.h"

int main() {
  using namespace quillbay;
  StopFlag stop;
  PosixSignals::install(stop);
  SystemClock clock;
  PosixFileSystem files;
  FdTerminalSink terminal(STDOUT_FILENO);
  const auto [rows, columns] = terminal.size();
  TerminalPresenter presenter(terminal, clock, terminal.isTerminal(), rows, columns);
  Screen screen(presenter, clock, stop);
  // The report of an unrouted failure waits until the terminal is restored, so
  // that the screen does not draw over it.
  std::ostringstream errors;
  int status = RunSequence(files, clock, stop, screen, errors).run();
  presenter.finish(screen.cells(), screen.cursorRow(), screen.cursorColumn());
  std::cerr << errors.str() << std::flush;
  if (int signal = stop.pending()) PosixSignals::reraise(signal);
  return status;
}
