// A library that the end-to-end tests preload into a run to make one file
// misbehave as a hung or busy host's file does. QUILLBAY_SLOW_FILE names the
// file (compared by device and inode, so any name or link reaches it), and
// QUILLBAY_SLOW_CALL what happens to it:
//   read, write: each such call (preadv2 is a read) waits as a read of an empty pipe does, until a
//     signal cuts it short (it then fails with EINTR), or for ever where the
//     signal's handler has calls restarted;
//   grow: before each read, the file grows by QUILLBAY_GROW_BYTES bytes of the
//     line in QUILLBAY_GROW_LINE, as a writer that never stops would make it
//     grow, up to 64 MiB in all.
// It calls nothing but the C library, and is built without the sanitizers.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using Read = ssize_t (*)(int, void*, size_t);
using Write = ssize_t (*)(int, const void*, size_t);
using ReadAt = ssize_t (*)(int, const iovec*, int, off_t, int);

Read realRead() { return reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read")); }
Write realWrite() { return reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write")); }
ReadAt realReadAt() { return reinterpret_cast<ReadAt>(::dlsym(RTLD_NEXT, "preadv2")); }

bool isSlow(int fd, const char* call) {
  const char* path = std::getenv("QUILLBAY_SLOW_FILE");
  const char* which = std::getenv("QUILLBAY_SLOW_CALL");
  if (path == nullptr || which == nullptr || std::strcmp(which, call) != 0) return false;
  struct stat named {};
  struct stat open {};
  return ::stat(path, &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

ssize_t waitForSignal() {
  static int ends[2] = {-1, -1};
  if (ends[0] < 0 && ::pipe(ends) != 0) return -1;
  char byte;
  return realRead()(ends[0], &byte, 1);
}

void grow() {
  static size_t grown = 0;
  const char* line = std::getenv("QUILLBAY_GROW_LINE");
  const char* bytes = std::getenv("QUILLBAY_GROW_BYTES");
  if (line == nullptr || bytes == nullptr || grown >= (64u << 20)) return;
  const int fd = ::open(std::getenv("QUILLBAY_SLOW_FILE"), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  const size_t length = std::strlen(line);
  for (size_t done = 0, want = std::strtoul(bytes, nullptr, 10); done < want; done += length) {
    if (realWrite()(fd, line, length) != static_cast<ssize_t>(length)) break;
  }
  grown += std::strtoul(bytes, nullptr, 10);
  ::close(fd);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t n) {
  if (isSlow(fd, "read")) return waitForSignal();
  if (isSlow(fd, "grow")) grow();
  return realRead()(fd, buffer, n);
}

// The read that takes only what the page cache holds is a read as well.
extern "C" ssize_t preadv2(int fd, const iovec* pieces, int count, off_t offset, int flags) {
  if (isSlow(fd, "read")) return waitForSignal();
  if (isSlow(fd, "grow")) grow();
  return realReadAt()(fd, pieces, count, offset, flags);
}

extern "C" ssize_t write(int fd, const void* data, size_t n) {
  if (isSlow(fd, "write")) return waitForSignal();
  return realWrite()(fd, data, n);
}
