#include "host/posix/PosixPathReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/Failure.h"
#include "host/posix/FoldedName.h"

namespace quillbay {

namespace {

HostError hostReason(int error) { return HostError{error}; }

int openForReading(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes fd on every way out of a read.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::string PosixPathReader::readFile(const std::string& path) const {
  int fd = openForReading(path);
  if (fd < 0 && errno == ENOENT) {
    const std::string folded = foldedPath(path);
    if (folded.empty()) throw Failure(path, hostReason(ENOENT));
    fd = openForReading(folded);
  }
  if (fd < 0) throw Failure(path, hostReason(errno));
  const Descriptor file(fd);
  return readAll(file.fd(), path);
}

std::string PosixPathReader::readStandardInput() const {
  return readAll(STDIN_FILENO, "standard input");
}

std::string PosixPathReader::foldedPath(const std::string& path) {
  std::string found = path.starts_with('/') ? "/" : "";
  std::size_t from = 0;
  while (from < path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(from, end - from);
    from = end + 1;
    if (part.empty()) continue;
    const std::string directory = found.empty() ? "." : found;
    const std::string lead = found.empty() || found.ends_with('/') ? found : found + '/';
    struct stat status;
    if (part == "." || part == ".." || ::lstat((lead + part).c_str(), &status) == 0) {
      found = lead + part;
      continue;
    }
    if (errno != ENOENT) return "";
    std::string entry;
    try {
      entry = FoldedName::entryOf(directory, part, path);
    } catch (const Failure&) {
      return "";
    }
    if (entry.empty()) return "";
    found = lead + entry;
  }
  // A trailing slash still asks for a directory.
  if (path.ends_with('/') && !found.ends_with('/')) found += '/';
  return found;
}

std::string PosixPathReader::readAll(int fd, const std::string& name) const {
  struct stat status;
  if (::fstat(fd, &status) != 0) throw Failure(name, hostReason(errno));
  if (S_ISDIR(status.st_mode)) throw Failure(name, hostReason(EISDIR));
  if (S_ISREG(status.st_mode) && static_cast<std::size_t>(status.st_size) > limit_) {
    throw Failure(name, hostReason(EFBIG));
  }
  std::string bytes;
  char block[4096];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(name, hostReason(errno));
    if (n == 0) return bytes;
    if (bytes.size() + static_cast<std::size_t>(n) > limit_) {
      throw Failure(name, hostReason(EFBIG));
    }
    bytes.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace quillbay
