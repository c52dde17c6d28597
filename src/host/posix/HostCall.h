// HostCall holds the ways in which every part of the POSIX file system calls
// the host alike: telling the wait notice before a call that may wait, opening
// beside a directory descriptor, answering a call that a signal cut short, and
// the words for what is not a regular file.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <string>

#include "host/StopFlag.h"
#include "host/WaitNotice.h"

namespace quillbay {

class HostCall {
 public:
  HostCall() = delete;

  // Opens that only walk through a directory need no right to read it.
#if defined(O_PATH)
  static constexpr int kWalk = O_PATH;
#elif defined(O_SEARCH)
  static constexpr int kWalk = O_SEARCH;
#else
  static constexpr int kWalk = O_RDONLY;
#endif
  static constexpr const char* kLinkRefused =
      "it is a symbolic link, and nothing is written through one";

  // Tells notice (when there is one) that a call that may wait comes next.
  static void tell(WaitNotice* notice) {
    if (notice != nullptr) notice->beforeWait();
  }
  // A call to the host that a signal cut short: a stop noted meanwhile ends the
  // wait (raises Interrupted); after any other signal the call is made again.
  static void answerInterruption(const StopFlag* stop);
  // The result of call, a call to the host that answers -1 and sets errno when
  // it fails, made again each time a signal cuts it short, the cut answered as
  // answerInterruption says. stop may be null.
  template <typename Call>
  static auto repeated(const StopFlag* stop, Call call) {
    decltype(call()) result;
    while ((result = call()) < 0 && errno == EINTR) answerInterruption(stop);
    return result;
  }
  // openat(2) of entry beside directory, never making a terminal the
  // controlling one and closed on exec; an open that a signal cuts short is
  // answered as answerInterruption says. stop may be null.
  static int openAt(int directory, const char* entry, int flags, mode_t mode = 0,
                    const StopFlag* stop = nullptr);
  // A stream of the entries of directory (open for walking), closed with
  // closedir(3); nullptr with errno set when it cannot be read.
  static DIR* listing(int directory);
  // The host's name of the working directory; raises a Failure for what when
  // it cannot tell.
  static std::string workingDirectory(const std::string& what);
  // Why what stands under a name is not a file to open, or nullptr for a
  // regular file.
  static const char* notAFile(const struct stat& status);
  // Whether a lock refusal says that the file system has no locks at all (a
  // network file system without its lock service).
  static bool locksRefused(int error);
};

}  // namespace quillbay
