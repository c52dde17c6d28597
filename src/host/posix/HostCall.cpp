/*
 * Wraps the host calls whose failures need the same care everywhere: calls cut short by a signal,
 * errno kept across clean-up, and a path of unknown length. Openings go through repeated, which
 * consults the stop flag after each interruption.
 */
#include "host/posix/HostCall.h"

#include <unistd.h>

#include <vector>

#include "host/Failure.h"

namespace quillbay {

void HostCall::answerInterruption(const StopFlag* stop) {
  if (stop == nullptr) return;
  // Zero means that no stop is pending; returning then lets repeated make the call again.
  if (const int signal = stop->pending()) throw Interrupted(signal);
}

int HostCall::openAt(int directory, const char* entry, int flags, mode_t mode,
                     const StopFlag* stop) {
  return repeated(stop,
                  [&] { return ::openat(directory, entry, flags | O_CLOEXEC | O_NOCTTY, mode); });
}

DIR* HostCall::listing(int directory) {
  // Opening "." anew gives a readable descriptor even where directory is open for walking only,
  // and leaves the caller's own open.
  const int fd = openAt(directory, ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return nullptr;
  DIR* stream = ::fdopendir(fd);
  if (stream == nullptr) {
    // close may overwrite the errno that the caller is to see.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return stream;
}

std::string HostCall::workingDirectory(const std::string& what) {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw Failure(what, HostError{errno});
    // ERANGE means the path did not fit, so 4096 bytes become 8192, and so on.
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

const char* HostCall::notAFile(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return nullptr;
  if (S_ISDIR(status.st_mode)) return "Is a directory";
  if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    return "it is a device, not a regular file";
  return "it is not a regular file";
}

bool HostCall::locksRefused(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP;
}

}  // namespace quillbay
