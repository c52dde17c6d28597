// quillbay: writes the board's daily download report. main() only wires the
// host adapters (files, clock, terminal) into the run and passes its exit status
// on; a signal that stopped the run is raised again so the shell sees it.
#include <unistd.h>

#include <iostream>
#include <sstream>

#include "console/Screen.h"
#include "platform/PosixFileSystem.h"
#include "platform/SignalFlag.h"
#include "platform/SystemClock.h"
#include "platform/TerminalPresenter.h"
#include "run/RunSequence.h"

int main() {
  using namespace quillbay;
  SignalFlag::install();
  SystemClock clock;
  PosixFileSystem files;
  TerminalPresenter presenter(STDOUT_FILENO, clock);
  Screen screen(presenter, clock);
  // The report of an unrouted failure waits until the terminal is restored, so
  // that the screen does not draw over it.
  std::ostringstream errors;
  int status = RunSequence(files, clock, screen, errors).run();
  presenter.finish(screen.cells(), screen.cursorRow(), screen.cursorColumn());
  std::cerr << errors.str() << std::flush;
  if (int signal = SignalFlag::pending()) SignalFlag::reraise(signal);
  return status;
}
