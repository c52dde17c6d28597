// PosixKeyboard is the real Keyboard: a key from standard input, when standard
// input and standard output are both terminals.
#pragma once

#include "host/Keyboard.h"

namespace quillbay {

class PosixKeyboard : public Keyboard {
 public:
  PosixKeyboard() = default;

  bool interactive() override;
  // Reads one key with echo and line editing off, and puts the terminal's
  // settings back before it returns. Ctrl-C asks to stop, and so does a stop
  // signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) during the wait, which
  // stopSignal() then names.
  bool waitForKey() override;

  // The stop signal that ended the latest wait, or 0. The program raises it
  // again once its output is finished.
  int stopSignal() const { return stopSignal_; }

 private:
  int stopSignal_ = 0;
};

}  // namespace quillbay
