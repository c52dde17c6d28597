// KeyWatch tells whether a person at the terminal has typed a key during the
// run, so that the screen's holds at its end can be cut short. The real one
// looks at standard input; tests use a double.
#pragma once

namespace quillbay {

class KeyWatch {
 public:
  KeyWatch() = default;
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;
  virtual ~KeyWatch() = default;

  // Whether a key has been typed since the run began; once true, stays true.
  // Never waits. An end of file is no key.
  virtual bool typed() = 0;
};

}  // namespace quillbay
