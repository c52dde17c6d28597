#include "host/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define QUILLBAY_WIDE_COPY 1
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string_view>

#include "host/Failure.h"
#include "host/posix/FoldedName.h"

namespace quillbay {

namespace {

std::string hostReason(int error) { return std::strerror(error); }

// Read-ahead size: a 512-byte block read is served from here, so a long log
// costs one read(2) per 256 KiB. At most three files are open at once.
constexpr std::size_t kReadAhead = 256 * 1024;
constexpr std::size_t kBlock = 512;

void copyBlock(char* to, const char* from) {
#if defined(__SSE2__)
  for (std::size_t i = 0; i < kBlock; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
  }
#else
  std::memcpy(to, from, kBlock);
#endif
}

#if defined(QUILLBAY_WIDE_COPY)
// The same copy 32 bytes at a time, for processors that have AVX2.
__attribute__((target("avx2"))) void copyBlockWide(char* to, const char* from) {
  for (std::size_t i = 0; i < kBlock; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
  }
}
#endif

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
#if defined(QUILLBAY_WIDE_COPY)
    wide_ = __builtin_cpu_supports("avx2") != 0;
#endif
  }
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t read(char* buffer, std::size_t n) override {
    // A whole block held ahead is the usual case: a copy in vector registers,
    // cheaper for a block this small than the string move memcpy becomes.
    if (n == kBlock && held_ - next_ >= kBlock) {
#if defined(QUILLBAY_WIDE_COPY)
      if (wide_) {
        copyBlockWide(buffer, ahead_.get() + next_);
      } else {
        copyBlock(buffer, ahead_.get() + next_);
      }
#else
      copyBlock(buffer, ahead_.get() + next_);
#endif
      next_ += kBlock;
      position_ += kBlock;
      return kBlock;
    }
    std::size_t done = 0;
    while (done < n) {
      if (next_ == held_ && !refill()) break;
      std::size_t count = std::min(n - done, held_ - next_);
      std::memcpy(buffer + done, ahead_.get() + next_, count);
      next_ += count;
      done += count;
    }
    position_ += done;
    return done;
  }

  void write(const char* data, std::size_t n) override {
    // The host's offset runs ahead of the position by what is still read ahead.
    if (next_ != held_) moveTo(position_, "write ");
    dropReadAhead();
    std::size_t done = 0;
    while (done < n) {
      ssize_t wrote = ::write(fd_, data + done, n - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        int error = wrote < 0 ? errno : ENOSPC;
        position_ += done;
        throw Failure("write " + name_, hostReason(error));
      }
      done += static_cast<std::size_t>(wrote);
    }
    position_ += done;
  }

  void seek(std::uint64_t position) override {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
      throw Failure("seek " + name_, hostReason(EINVAL));
    moveTo(position, "seek ");
    dropReadAhead();
    position_ = position;
  }

  std::uint64_t size() override {
    struct stat status;
    if (::fstat(fd_, &status) != 0) throw Failure("size " + name_, hostReason(errno));
    return static_cast<std::uint64_t>(status.st_size);
  }

  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    ahead_.reset();
    dropReadAhead();
    // The descriptor is gone after close(2) whatever it reports, so no retry.
    if (::close(fd) != 0) throw Failure("close " + name_, hostReason(errno));
  }

 private:
  bool refill() {
    if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAhead);
    ssize_t got;
    do {
      got = ::read(fd_, ahead_.get(), kReadAhead);
    } while (got < 0 && errno == EINTR);
    if (got < 0) throw Failure("read " + name_, hostReason(errno));
    next_ = 0;
    held_ = static_cast<std::size_t>(got);
    return got > 0;
  }

  void moveTo(std::uint64_t position, const char* verb) {
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
      throw Failure(verb + name_, hostReason(errno));
  }

  void dropReadAhead() { next_ = held_ = 0; }

  int fd_;
  std::string name_;
  std::unique_ptr<char[]> ahead_;  // allocated at the first read
  std::size_t next_ = 0;           // next unread byte in ahead_
  std::size_t held_ = 0;           // bytes held in ahead_
  std::uint64_t position_ = 0;     // the file position the caller sees
  bool wide_ = false;              // the processor has AVX2
};

// A part that could leave its directory or name something other than one entry.
bool unusablePart(const std::string& part) {
  return part.empty() || part == "." || part == ".." ||
         part.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

// Waits for an exclusive lock on the file. The lock belongs to this open file
// description and goes with its close, whatever else the process opens.
int lockWhole(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::openRead(const DosName& name) {
  return openFile(name, "open ", O_RDONLY, false, false);
}

std::unique_ptr<File> PosixFileSystem::create(const DosName& name) {
  return openFile(name, "create ", O_WRONLY | O_CREAT | O_TRUNC, true, false);
}

std::unique_ptr<File> PosixFileSystem::openReadWrite(const DosName& name) {
  return openFile(name, "open ", O_RDWR | O_CREAT, true, true);
}

std::string PosixFileSystem::hostPath(const DosName& name) {
  return resolve(name, "find " + name.text(), true);
}

std::string PosixFileSystem::resolve(const DosName& name, const std::string& what,
                                     bool mayCreate) {
  if (name.drive != 'C') throw Failure(what, "no such drive (C: is the only one)");
  if (name.parts.empty()) throw Failure(what, hostReason(EISDIR), "/");

  std::string path;
  for (const std::string& part : name.hostPrefix) {
    if (unusablePart(part)) throw Failure(what, hostReason(ENOENT), path + "/" + part);
    path += '/';
    path += part;
  }
  for (std::size_t i = 0; i < name.parts.size(); ++i) {
    const std::string& part = name.parts[i];
    if (unusablePart(part)) throw Failure(what, hostReason(ENOENT), path + "/" + part);
    std::string entry = FoldedName::entryOf(path.empty() ? "/" : path, part, what);
    bool last = i + 1 == name.parts.size();
    if (entry.empty()) {
      // A missing directory is named under the spelling the name gives it.
      if (!last || !mayCreate) throw Failure(what, hostReason(ENOENT), path + "/" + part);
      entry = part;
    }
    path += '/';
    path += entry;
  }
  return path;
}

std::unique_ptr<File> PosixFileSystem::openFile(const DosName& name, const std::string& verb,
                                                int flags, bool mayCreate, bool lock) {
  std::string text = name.text();
  std::string what = verb + text;
  const std::string path = resolve(name, what, mayCreate);

  // O_NONBLOCK keeps an open of a FIFO or device from waiting; a regular file
  // ignores it, and anything else is refused below.
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw Failure(what, hostReason(errno), path);
  struct stat status;
  int error = 0;
  if (::fstat(fd, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(status.st_mode)) {
    error = EINVAL;
  } else {
    int status_flags = ::fcntl(fd, F_GETFL);
    if (status_flags < 0 || ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error == 0 && lock) error = lockWhole(fd);
  if (error != 0) {
    ::close(fd);
    throw Failure(what, hostReason(error), path);
  }
  return std::make_unique<PosixFile>(fd, std::move(text));
}

std::vector<std::string> PosixFileSystem::currentDirectory(char drive) {
  if (drive != 'C') {
    throw Failure(std::string("drive ") + drive + ":", "no such drive (C: is the only one)");
  }
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw Failure("current directory", hostReason(errno));
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::string> parts;
  std::string_view rest(buffer.data());
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) slash = rest.size();
    if (slash > 0) parts.emplace_back(rest.substr(0, slash));
    rest.remove_prefix(slash == rest.size() ? slash : slash + 1);
  }
  return parts;
}

}  // namespace quillbay
