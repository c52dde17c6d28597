/*
 * Standard input and output are driven through POSIX calls: write() loops until the system has
 * taken all the bytes, and waitForKey() changes the terminal's settings for the length of one
 * read.
 */
#include "view/PosixViewTerminal.h"

#include <cerrno>
#include <cstring>
#include <termios.h>
#include <unistd.h>

#include "platform/Failure.h"

namespace quillbay {

namespace {

constexpr unsigned char kCtrlC = 3;

}  // namespace

void PosixViewTerminal::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal that interrupts the call before any byte is written is no failure, so the same
      // bytes are tried again.
      if (errno == EINTR) continue;
      throw Failure("write standard output", std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool PosixViewTerminal::interactive() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool PosixViewTerminal::waitForKey() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  termios raw = saved;
  // Signals off too: Ctrl-C arrives as a key, so the settings always come back.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSAFLUSH drops input not read yet, so a key typed before the prompt does not answer it.
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
  unsigned char key = 0;
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, &key, 1);
  } while (n < 0 && errno == EINTR);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // End of input and a failed read count as a wish to stop, like Ctrl-C.
  return n == 1 && key != kCtrlC;
}

}  // namespace quillbay
