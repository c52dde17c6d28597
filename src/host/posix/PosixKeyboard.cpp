#include "host/posix/PosixKeyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "host/StopFlag.h"
#include "host/posix/PosixSignals.h"

namespace quillbay {

namespace {

constexpr unsigned char kCtrlC = 3;

// How long one poll waits at most: a stop noted just before it began ends the
// wait within this time.
constexpr int kPollMillis = 100;

// Waits for a key on standard input until one comes, the input is gone or a
// stop is noted; the key, or -1.
int readKey(const StopFlag& stop) {
  while (stop.pending() == 0) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, kPollMillis);
    if (ready < 0 && errno != EINTR) return -1;
    if (ready <= 0) continue;
    unsigned char key = 0;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n < 0 && errno == EINTR) continue;
    return n == 1 ? key : -1;
  }
  return -1;
}

}  // namespace

bool PosixKeyboard::interactive() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

bool PosixKeyboard::waitForKey() {
  StopFlag stop;
  int key = -1;
  {
    const PosixSignals::StopsNoted noted(stop);
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    // Signals off too: Ctrl-C arrives as a key, so the settings always come back.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return false;
    key = readKey(stop);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }
  // Read once the handlers are gone: a stop noted up to then is not lost.
  stopSignal_ = stop.pending();
  return key >= 0 && key != kCtrlC && stopSignal_ == 0;
}

}  // namespace quillbay
