// PosixFile is one open file of the host, as the POSIX file system hands it
// out: it reads ahead in large blocks so that the text reader's small reads
// cost few calls to the host, reads no further than the length it is given,
// writes whole blocks, and ends a read or write that waits when a stop is
// noted.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "host/File.h"
#include "host/StopFlag.h"
#include "host/WaitNotice.h"
#include "host/posix/Descriptor.h"

namespace quillbay {

class PosixFile : public File {
 public:
  // No bound on how far a file is read: one opened for writing as well.
  static constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

  // Takes fd over; name is the DOS name that failures give. Reads end limit
  // bytes into the file, however long it grows meanwhile, and a bounded file's
  // size() is limit. notice is told before each call that may wait; stop ends
  // a read, write or open that a signal cuts short. Both may be null and must
  // outlive the file.
  PosixFile(int fd, std::string name, WaitNotice* notice, const StopFlag* stop, std::uint64_t limit)
      : fd_(fd), name_(std::move(name)), limit_(limit), notice_(notice), stop_(stop) {}

  int descriptor() const { return fd_.get(); }

  std::size_t read(char* buffer, std::size_t n) override;
  // None past the limit; a thread that takes no signals never sees EINTR.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override;
  void write(const char* data, std::size_t n) override;
  void seek(std::uint64_t position) override;
  std::uint64_t size() override;
  FileIdentity identity() override;
  void close() override;

  // Gives up the descriptor without closing it; the file is closed afterwards.
  int release();

 private:
  bool refill();
  // One read(2) of up to n bytes into buffer, none past the limit.
  std::size_t readOnce(char* buffer, std::size_t n);
  // What the page cache holds of the next n bytes, at once; -1 when it holds
  // none of it or the host cannot tell (the read that waits says why).
  ssize_t readCached(char* buffer, std::size_t n);
  void moveTo(std::uint64_t position, const char* verb);
  void dropReadAhead() { next_ = held_ = 0; }
  // The host's status of the open file; raises a Failure for verb and the name.
  struct stat status(const char* verb) const;

  Descriptor fd_;
  std::string name_;
  std::unique_ptr<char[]> ahead_;  // allocated at the first read
  std::size_t next_ = 0;           // next unread byte in ahead_
  std::size_t held_ = 0;           // bytes held in ahead_
  bool streaming_ = false;         // the latest read(2) got all it asked for
  bool cacheKnown_ = true;         // the host tells what its cache holds
  std::uint64_t position_ = 0;     // the file position the caller sees
  std::uint64_t offset_ = 0;       // the host's file offset
  std::uint64_t limit_;            // where reads end
  WaitNotice* notice_;             // may be null
  const StopFlag* stop_;           // may be null
};

}  // namespace quillbay
