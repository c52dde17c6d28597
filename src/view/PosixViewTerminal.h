// PosixViewTerminal is the real ViewTerminal: output goes to standard output,
// and a pause waits for one key on standard input when both are terminals.
#pragma once

#include "view/ViewTerminal.h"

namespace quillbay {

class PosixViewTerminal : public ViewTerminal {
 public:
  PosixViewTerminal() = default;

  void write(std::string_view bytes) override;
  bool interactive() override;
  // Reads one key with echo and line editing off, and puts the terminal's
  // settings back before it returns. Ctrl-C asks to stop.
  bool waitForKey() override;
};

}  // namespace quillbay
