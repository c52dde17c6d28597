// ViewTerminal is where quillbay-view sends terminal output, and the keyboard it
// waits on at a pause. The real one writes to standard output and reads a key
// from standard input; tests use a recording double.
#pragma once

#include <string_view>

namespace quillbay {

class ViewTerminal {
 public:
  ViewTerminal() = default;
  ViewTerminal(const ViewTerminal&) = delete;
  ViewTerminal& operator=(const ViewTerminal&) = delete;
  virtual ~ViewTerminal() = default;

  // Writes all of bytes; raises a Failure when the output refuses them.
  virtual void write(std::string_view bytes) = 0;
  // Whether a person is there to press a key at a pause.
  virtual bool interactive() = 0;
  // Waits for one key. Returns false when the key asks to stop viewing
  // (Ctrl-C, or the keyboard is gone).
  virtual bool waitForKey() = 0;
};

}  // namespace quillbay
