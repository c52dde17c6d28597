// PosixKeyWatch is the real KeyWatch: standard input, when it is a terminal and
// the run is its foreground job, read without waiting, with line editing and
// echo off for the run, so that a key counts as soon as it is typed and does
// not show over the screen. Signals (Ctrl-C, Ctrl-Z, Ctrl-\) and flow control
// (Ctrl-S, Ctrl-Q) stay as the terminal had them; Ctrl-D is no key.
#pragma once

#include <termios.h>

#include "host/KeyWatch.h"

namespace quillbay {

class PosixKeyWatch : public KeyWatch {
 public:
  // Watches standard input only when wanted. What was typed before the run
  // began is dropped, so that it neither ends the holds nor reaches the shell.
  explicit PosixKeyWatch(bool wanted);
  // As giveBack().
  ~PosixKeyWatch() override;

  bool typed() override;

  // For a suspension: the terminal's settings back, as it had them.
  void leave();
  // After leave(): watches again, over the settings the terminal has now, when
  // the run is still its foreground job.
  void resume();
  // The terminal's settings back exactly as it had them, and what was typed
  // meanwhile dropped, so that no key reaches the shell. Later calls do nothing.
  void giveBack();

 private:
  // Saves the terminal's settings and turns line editing and echo off; false
  // when standard input is no terminal of which the run is the foreground job.
  bool take();
  // Puts the saved settings back, even from the background.
  void restore();

  bool watching_ = false;
  bool left_ = false;  // watching, but left for a suspension
  bool typed_ = false;
  termios saved_{};
};

}  // namespace quillbay
