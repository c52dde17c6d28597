// ProgramHost is what main() wires into the program (Program): the host's
// adapters, and the terminal, which is set up only once a run may paint, so
// that a run that ends before (another run holds the board, a damaged
// QUILLBAY.POS) leaves the terminal untouched.
#pragma once

#include <ostream>
#include <string>

#include "console/Screen.h"
#include "host/BoardDirectory.h"
#include "host/Clock.h"
#include "host/ErrorOutput.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"

namespace quillbay {

class ProgramHost {
 public:
  ProgramHost() = default;
  ProgramHost(const ProgramHost&) = delete;
  ProgramHost& operator=(const ProgramHost&) = delete;
  virtual ~ProgramHost() = default;

  // The files, which tell no screen before a wait; the board's directory.
  virtual FileSystem& files() = 0;
  virtual BoardDirectory& board() = 0;
  // Files for the check's trials: a replacement made there leaves the
  // temporaries that killed runs left where they are.
  virtual FileSystem& trialFiles() = 0;
  virtual Clock& clock() = 0;
  virtual StopFlag& stop() = 0;
  // Standard output and standard error.
  virtual std::ostream& out() = 0;
  virtual ErrorOutput& errors() = 0;

  // Sets the terminal up and returns the screen a run paints; called once.
  virtual Screen& openScreen() = 0;
  // The files that tell the screen before each wait, once it is open.
  virtual FileSystem& screenFiles() = 0;
  // Gives the terminal back, the screen's last state shown, once the run ended.
  virtual void closeScreen(const Screen& screen) = 0;

  // "SIGTERM" for a stop signal's number.
  virtual std::string signalName(int signal) = 0;
  // Raises a stop signal again, so that the shell sees it.
  virtual void reraise(int signal) = 0;
};

}  // namespace quillbay
