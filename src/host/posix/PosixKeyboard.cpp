#include "host/posix/PosixKeyboard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace quillbay {

namespace {

constexpr unsigned char kCtrlC = 3;

}  // namespace

bool PosixKeyboard::interactive() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool PosixKeyboard::waitForKey() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios raw = saved;
  // Signals off too: Ctrl-C arrives as a key, so the settings always come back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  unsigned char key = 0;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &key, 1);
  } while (n < 0 && errno == EINTR);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  return n == 1 && key != kCtrlC;
}

}  // namespace quillbay
