// Keyboard is the key that the viewer waits for at a pause. The real one reads
// standard input; tests use a recording double.
#pragma once

namespace quillbay {

class Keyboard {
 public:
  Keyboard() = default;
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;
  virtual ~Keyboard() = default;

  // Whether a person is there to press a key at a pause.
  virtual bool interactive() = 0;
  // Waits for one key. Returns false when the key asks to stop viewing
  // (Ctrl-C, or the keyboard is gone).
  virtual bool waitForKey() = 0;
};

}  // namespace quillbay
