#include "host/posix/PosixWaits.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "host/Failure.h"
#include "host/posix/HostCall.h"

namespace quillbay {

namespace {

// "10 seconds", "0.3 seconds".
std::string seconds(std::chrono::milliseconds wait) {
  char text[32];
  std::snprintf(text, sizeof text, "%g second%s", static_cast<double>(wait.count()) / 1000,
                wait.count() == 1000 ? "" : "s");
  return text;
}

// The system's lease-break time: how long the kernel lets a lease holder take
// before it ends the lease itself.
std::chrono::milliseconds leaseBreakTime() {
  long value = 0;
  std::ifstream times("/proc/sys/fs/lease-break-time");
  if (!(times >> value) || value < 0) value = 45;
  return std::chrono::seconds(value);
}

}  // namespace

template <typename Attempt>
void PosixWaits::waitFor(std::chrono::milliseconds limit, const char* held, const std::string& what,
                         const std::string& path, Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw Failure(what, held + (" (waited " + seconds(limit) + ")"), path);
    if (stop_ != nullptr) stop_->check();
    HostCall::tell(notice_);
    const timespec slice{0, 10'000'000};
    ::nanosleep(&slice, nullptr);
    if (stop_ != nullptr) stop_->check();
  }
}

int PosixWaits::open(int directory, const std::string& entry, int flags, const std::string& what,
                     const std::string& path) {
  // O_NONBLOCK keeps an open of what took a regular file's place (a FIFO)
  // from waiting, and makes an open that breaks another process's lease
  // return at once; the kernel ends the lease after its lease-break time.
  // The system's time is read at the first open, not at every one.
  if (limits_.lease.count() < 0) limits_.lease = leaseBreakTime();
  int fd = -1;
  waitFor(limits_.lease, "it is held under another process's lease", what, path, [&] {
    fd = HostCall::openAt(directory, entry.c_str(), flags | O_NONBLOCK, 0666, stop_);
    if (fd >= 0) return true;
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0)
      throw Failure(what, HostCall::kLinkRefused, path);
    if (errno != EWOULDBLOCK) throw Failure(what, HostError{errno}, path);
    return false;
  });
  return fd;
}

void PosixWaits::lock(int fd, const char* held, const std::string& what, const std::string& path) {
  // The lock belongs to this open file description and goes with its close,
  // whatever else the process opens. Taken without blocking, so that the wait
  // is bounded and a stop signal ends it.
  waitFor(limits_.lock, held, what, path, [&] {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    if (HostCall::locksRefused(error)) return true;
    if (error != EWOULDBLOCK && error != EINTR) throw Failure(what, HostError{error}, path);
    return false;
  });
}

}  // namespace quillbay
