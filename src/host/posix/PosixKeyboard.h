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
  // settings back before it returns. Ctrl-C asks to stop.
  bool waitForKey() override;
};

}  // namespace quillbay
