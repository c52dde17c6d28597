/*
 * Reads a host path or standard input through one reused 64 KiB buffer and hands each filled piece
 * to a callback. The public constructor gets a descriptor from openPath, which tries the exact
 * spelling and turns to foldedPath only on ENOENT; the private constructor then refuses
 * directories and sizes the buffer. The owned_ flag decides whether the descriptor is closed, and
 * failures carry the name as given, not the folded path.
 */
#include "host/posix/PosixPathReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/Failure.h"
#include "host/posix/FoldedName.h"

namespace quillbay {

namespace {

// The size of one read: large enough that a long file takes few system calls.
constexpr std::size_t kBlock = 64 * 1024;

int openForReading(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

int openPath(const std::string& path) {
  int fd = openForReading(path);
  if (fd < 0 && errno == ENOENT) {
    const std::string folded = PosixPathReader::foldedPath(path);
    // An empty result can also mean an unreadable directory on the way; the failure still says
    // ENOENT.
    if (folded.empty()) throw Failure(path, HostError{ENOENT});
    fd = openForReading(folded);
  }
  if (fd < 0) throw Failure(path, HostError{errno});
  return fd;
}

}  // namespace

PosixPathReader::PosixPathReader(const std::string& path)
    : PosixPathReader(openPath(path), path, true) {}

PosixPathReader PosixPathReader::standardInput() {
  return PosixPathReader(STDIN_FILENO, "standard input", false);
}

PosixPathReader::PosixPathReader(int fd, std::string name, bool owned)
    : fd_(fd), name_(std::move(name)), owned_(owned) {
  struct stat status;
  int error = 0;
  if (::fstat(fd_, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  }
  if (error != 0) {
    // The destructor does not run when this constructor throws, so an owned descriptor is closed
    // here. The reason was saved first, since close may change errno.
    if (owned_) ::close(fd_);
    throw Failure(name_, HostError{error});
  }
  block_.resize(kBlock);
}

PosixPathReader::PosixPathReader(PosixPathReader&& other) noexcept
    : fd_(other.fd_),
      name_(std::move(other.name_)),
      owned_(other.owned_),
      block_(std::move(other.block_)) {
  // Leaves the descriptor to the new reader alone; otherwise both destructors would close it.
  other.owned_ = false;
}

PosixPathReader::~PosixPathReader() {
  if (owned_) ::close(fd_);
}

void PosixPathReader::read(const Take& take) {
  for (;;) {
    const ssize_t n = ::read(fd_, block_.data(), block_.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Failure(name_, HostError{errno});
    // The view points into block_, which the next read overwrites, so take must copy whatever it
    // keeps.
    if (n == 0 || !take(std::string_view(block_.data(), static_cast<std::size_t>(n)))) return;
  }
}

std::string PosixPathReader::foldedPath(const std::string& path) {
  std::string found = path.starts_with('/') ? "/" : "";
  std::size_t from = 0;
  while (from < path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(from, end - from);
    from = end + 1;
    // Doubled slashes leave empty parts, so "/a//b" is rebuilt as "/a/b".
    if (part.empty()) continue;
    const std::string directory = found.empty() ? "." : found;
    const std::string lead = found.empty() || found.ends_with('/') ? found : found + '/';
    struct stat status;
    // A part that exists as spelled wins over other spellings; lstat lets even a dangling link
    // count as existing.
    if (part == "." || part == ".." || ::lstat((lead + part).c_str(), &status) == 0) {
      found = lead + part;
      continue;
    }
    // Only a missing name is looked up again; an error such as EACCES ends the search.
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

}  // namespace quillbay
