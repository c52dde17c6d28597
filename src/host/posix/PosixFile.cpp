#include "host/posix/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/Failure.h"
#include "host/posix/HostCall.h"

namespace quillbay {

namespace {

// A copy of a block: whole 64-byte pieces, each of which the compiler makes a few
// register moves of, then the rest. For a 512-byte block that is cheaper than
// the string move a copy of unknown length may become.
void copy(char* to, const char* from, std::size_t n) {
  constexpr std::size_t kPiece = 64;
  std::size_t done = 0;
  for (; done + kPiece <= n; done += kPiece) std::memcpy(to + done, from + done, kPiece);
  if (done < n) std::memcpy(to + done, from + done, n - done);
}

// Read-ahead size: a small read is served from here, so that many of them cost
// one read(2) per 256 KiB. At most three files are open at once.
constexpr std::size_t kReadAhead = 256 * 1024;
// A read of at least this many bytes, with nothing read ahead, goes straight
// into the caller's buffer: one read(2) and no copy.
constexpr std::size_t kDirectRead = 16 * 1024;

}  // namespace

std::size_t PosixFile::read(char* buffer, std::size_t n) {
  if (next_ == held_ && n >= kDirectRead) {
    const std::size_t got = readOnce(buffer, n);
    position_ += got;
    return got;
  }
  std::size_t done = 0;
  while (done < n) {
    if (next_ == held_ && !refill()) break;
    std::size_t count = std::min(n - done, held_ - next_);
    copy(buffer + done, ahead_.get() + next_, count);
    next_ += count;
    done += count;
  }
  position_ += done;
  return done;
}

std::size_t PosixFile::readAt(std::uint64_t offset, char* buffer, std::size_t n) {
  if (offset >= limit_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit_ - offset));
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = HostCall::repeated(stop_, [&] {
      return ::pread(fd_.get(), buffer + done, n - done, static_cast<off_t>(offset + done));
    });
    if (got < 0) throw Failure("read " + name_, HostError{errno});
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void PosixFile::write(const char* data, std::size_t n) {
  // The host's offset runs ahead of the position by what is still read ahead.
  if (next_ != held_) moveTo(position_, "write ");
  dropReadAhead();
  std::size_t done = 0;
  while (done < n) {
    const ssize_t wrote = HostCall::repeated(stop_, [&] {
      HostCall::tell(notice_);
      return ::write(fd_.get(), data + done, n - done);
    });
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    const int error = wrote < 0 ? errno : ENOSPC;
    position_ += done;
    offset_ += done;
    throw Failure("write " + name_, HostError{error});
  }
  position_ += done;
  offset_ += done;
}

void PosixFile::seek(std::uint64_t position) {
  if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
    throw Failure("seek " + name_, HostError{EINVAL});
  moveTo(position, "seek ");
  dropReadAhead();
  position_ = position;
}

std::uint64_t PosixFile::size() {
  if (limit_ != kUnbounded) return limit_;
  return static_cast<std::uint64_t>(status("size ").st_size);
}

FileIdentity PosixFile::identity() {
  const struct stat found = status("identify ");
  return {static_cast<std::uint64_t>(found.st_dev), static_cast<std::uint64_t>(found.st_ino)};
}

void PosixFile::close() {
  if (fd_.get() < 0) return;
  const int fd = fd_.release();
  ahead_.reset();
  dropReadAhead();
  // The descriptor is gone after close(2) whatever it reports, so no retry.
  HostCall::tell(notice_);
  if (::close(fd) != 0) throw Failure("close " + name_, HostError{errno});
}

int PosixFile::release() {
  const int fd = fd_.release();
  ahead_.reset();
  dropReadAhead();
  return fd;
}

struct stat PosixFile::status(const char* verb) const {
  struct stat found {};
  if (::fstat(fd_.get(), &found) != 0) throw Failure(verb + name_, HostError{errno});
  return found;
}

bool PosixFile::refill() {
  if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAhead);
  dropReadAhead();
  held_ = readOnce(ahead_.get(), kReadAhead);
  return held_ > 0;
}

std::size_t PosixFile::readOnce(char* buffer, std::size_t n) {
  if (offset_ >= limit_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit_ - offset_));
  ssize_t got = streaming_ && cacheKnown_ ? readCached(buffer, n) : -1;
  if (got < 0) {
    HostCall::tell(notice_);
    got = HostCall::repeated(stop_, [&] { return ::read(fd_.get(), buffer, n); });
  }
  if (got < 0) throw Failure("read " + name_, HostError{errno});
  streaming_ = static_cast<std::size_t>(got) == n;
  offset_ += static_cast<std::uint64_t>(got);
  return static_cast<std::size_t>(got);
}

ssize_t PosixFile::readCached(char* buffer, std::size_t n) {
#ifdef RWF_NOWAIT
  iovec piece{buffer, n};
  const ssize_t got =
      HostCall::repeated(stop_, [&] { return ::preadv2(fd_.get(), &piece, 1, -1, RWF_NOWAIT); });
  if (got < 0 && errno != EAGAIN) cacheKnown_ = false;
  return got;
#else
  return -1;
#endif
}

void PosixFile::moveTo(std::uint64_t position, const char* verb) {
  streaming_ = false;
  if (::lseek(fd_.get(), static_cast<off_t>(position), SEEK_SET) < 0)
    throw Failure(verb + name_, HostError{errno});
  offset_ = position;
}

}  // namespace quillbay
