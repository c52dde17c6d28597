// PosixWaits bounds what the POSIX file system waits for that another process
// holds: a file's lock, and a lease on a file (a sharing server's oplock) that
// is to be broken. Each wait looks again a hundredth of a second apart, ends
// with a Failure once its limit has passed, and ends at once on a stop.
#pragma once

#include <chrono>
#include <string>

#include "host/StopFlag.h"
#include "host/WaitNotice.h"

namespace quillbay {

// How long an open waits for what another process holds.
struct WaitLimits {
  // The lock of a file opened for appending (QUILLBAY.ERR).
  std::chrono::milliseconds lock{10000};
  // A lease on the file to be broken; negative: the system's lease-break time
  // (/proc/sys/fs/lease-break-time), read at the first open.
  std::chrono::milliseconds lease{-1};
};

class PosixWaits {
 public:
  // stop and notice may be null and must outlive the waits.
  PosixWaits(StopFlag* stop, WaitNotice* notice, WaitLimits limits)
      : stop_(stop), notice_(notice), limits_(limits) {}

  // Opens entry beside directory, waiting while a lease on it is being broken.
  // A FIFO that took a regular file's place is not waited on. Raises a Failure
  // for what and path when the host refuses or the lease outlasts its limit,
  // and for a link when flags refuse links.
  int open(int directory, const std::string& entry, int flags, const std::string& what,
           const std::string& path);
  // Takes an exclusive lock on the open file fd, waiting while another process
  // holds one; goes on without a lock where the file system refuses locks.
  // Raises a Failure for what and path, held saying why, when the lock is not
  // had in time.
  void lock(int fd, const char* held, const std::string& what, const std::string& path);

 private:
  // Calls attempt until it returns true, a hundredth of a second apart, the
  // stop flag checked around each pause; raises a Failure for what and path,
  // held saying why, once limit has passed.
  template <typename Attempt>
  void waitFor(std::chrono::milliseconds limit, const char* held, const std::string& what,
               const std::string& path, Attempt attempt);

  StopFlag* stop_;
  WaitNotice* notice_;
  WaitLimits limits_;
};

}  // namespace quillbay
