#include "host/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include "host/AsciiCase.h"
#include "host/Failure.h"
#include "host/posix/FileAttributes.h"
#include "host/posix/FoldedName.h"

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

void tell(WaitNotice* notice) {
  if (notice != nullptr) notice->beforeWait();
}

// A call to the host that a signal cut short: a stop noted meanwhile ends the
// wait (raises Interrupted); after any other signal the call is made again.
void answerInterruption(const StopFlag* stop) {
  if (stop == nullptr) return;
  if (const int signal = stop->pending()) throw Interrupted(signal);
}

// No bound on how far a file is read: one opened for writing as well.
constexpr std::uint64_t kUnbounded = std::numeric_limits<std::uint64_t>::max();

class PosixFile : public File {
 public:
  // Reads end limit bytes into the file, however long it grows meanwhile; a
  // bounded file's size() is limit. stop ends a read or write that waits.
  PosixFile(int fd, std::string name, WaitNotice* notice, const StopFlag* stop, std::uint64_t limit)
      : fd_(fd), name_(std::move(name)), limit_(limit), notice_(notice), stop_(stop) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  int descriptor() const { return fd_; }

  std::size_t read(char* buffer, std::size_t n) override {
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

  // None past the limit; a thread that takes no signals never sees EINTR.
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
    if (offset >= limit_) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit_ - offset));
    std::size_t done = 0;
    while (done < n) {
      const ssize_t got = ::pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) {
        answerInterruption(stop_);
        continue;
      }
      if (got < 0) throw Failure("read " + name_, HostError{errno});
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void write(const char* data, std::size_t n) override {
    // The host's offset runs ahead of the position by what is still read ahead.
    if (next_ != held_) moveTo(position_, "write ");
    dropReadAhead();
    std::size_t done = 0;
    while (done < n) {
      tell(notice_);
      ssize_t wrote = ::write(fd_, data + done, n - done);
      if (wrote > 0) {
        done += static_cast<std::size_t>(wrote);
        continue;
      }
      const int error = wrote < 0 ? errno : ENOSPC;
      if (error == EINTR) {
        answerInterruption(stop_);
        continue;
      }
      position_ += done;
      offset_ += done;
      throw Failure("write " + name_, HostError{error});
    }
    position_ += done;
    offset_ += done;
  }

  void seek(std::uint64_t position) override {
    if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
      throw Failure("seek " + name_, HostError{EINVAL});
    moveTo(position, "seek ");
    dropReadAhead();
    position_ = position;
  }

  std::uint64_t size() override {
    if (limit_ != kUnbounded) return limit_;
    return static_cast<std::uint64_t>(status("size ").st_size);
  }

  FileIdentity identity() override {
    const struct stat found = status("identify ");
    return {static_cast<std::uint64_t>(found.st_dev), static_cast<std::uint64_t>(found.st_ino)};
  }

  void close() override {
    if (fd_ < 0) return;
    int fd = fd_;
    fd_ = -1;
    ahead_.reset();
    dropReadAhead();
    // The descriptor is gone after close(2) whatever it reports, so no retry.
    tell(notice_);
    if (::close(fd) != 0) throw Failure("close " + name_, HostError{errno});
  }

  // Gives up the descriptor without closing it; the file is closed afterwards.
  int release() {
    int fd = fd_;
    fd_ = -1;
    ahead_.reset();
    dropReadAhead();
    return fd;
  }

 private:
  struct stat status(const char* verb) const {
    struct stat found {};
    if (::fstat(fd_, &found) != 0) throw Failure(verb + name_, HostError{errno});
    return found;
  }

  bool refill() {
    if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAhead);
    dropReadAhead();
    held_ = readOnce(ahead_.get(), kReadAhead);
    return held_ > 0;
  }

  // One read(2) of up to n bytes into buffer, none past the limit. Straight on
  // through a file, what the page cache already holds is read without waiting
  // and without telling; only a read that may wait is told.
  std::size_t readOnce(char* buffer, std::size_t n) {
    if (offset_ >= limit_) return 0;
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, limit_ - offset_));
    ssize_t got = streaming_ && cacheKnown_ ? readCached(buffer, n) : -1;
    if (got < 0) {
      tell(notice_);
      while ((got = ::read(fd_, buffer, n)) < 0 && errno == EINTR) answerInterruption(stop_);
    }
    if (got < 0) throw Failure("read " + name_, HostError{errno});
    streaming_ = static_cast<std::size_t>(got) == n;
    offset_ += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
  }

  // What the page cache holds of the next n bytes, at once; -1 when it holds
  // none of it or the host cannot tell (the read that waits says why).
  ssize_t readCached(char* buffer, std::size_t n) {
#ifdef RWF_NOWAIT
    iovec piece{buffer, n};
    ssize_t got;
    while ((got = ::preadv2(fd_, &piece, 1, -1, RWF_NOWAIT)) < 0 && errno == EINTR)
      answerInterruption(stop_);
    if (got < 0 && errno != EAGAIN) cacheKnown_ = false;
    return got;
#else
    return -1;
#endif
  }

  void moveTo(std::uint64_t position, const char* verb) {
    streaming_ = false;
    if (::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0)
      throw Failure(verb + name_, HostError{errno});
    offset_ = position;
  }

  void dropReadAhead() { next_ = held_ = 0; }

  int fd_;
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

const char* const kLinkRefused = "it is a symbolic link, and nothing is written through one";

// Opens that only walk through a directory need no right to read it.
#if defined(O_PATH)
constexpr int kWalk = O_PATH;
#elif defined(O_SEARCH)
constexpr int kWalk = O_SEARCH;
#else
constexpr int kWalk = O_RDONLY;
#endif

// An owned descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// An open that a stop ends when a signal cuts it short; stop may be null.
int openAt(int directory, const char* entry, int flags, mode_t mode = 0,
           const StopFlag* stop = nullptr) {
  int fd;
  while ((fd = ::openat(directory, entry, flags | O_CLOEXEC | O_NOCTTY, mode)) < 0 &&
         errno == EINTR)
    answerInterruption(stop);
  return fd;
}

// A part that could leave its directory or name something other than one entry.
bool unusablePart(const std::string& part) {
  return part.empty() || part == "." || part == ".." ||
         part.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

// Where a name's last part lives: its directory, open for walking, and the
// entry there (the matched one, or the part itself when none matches).
struct Place {
  Descriptor directory;
  std::string entry;
  bool exists = false;
  std::string path;  // the host's name of the file, for messages only
};

// Walks to the directory that holds the name's last part, one directory
// descriptor at a time, from the working directory for a relative name and
// from the root otherwise; directory parts follow links as the host gives them.
// Failures name what and the host path that stopped it; a stop ends an open
// that waits.
Place locate(const DosName& name, const std::string& what, const StopFlag* stop) {
  if (name.drive != 'C') throw Failure(what, "no such drive (C: is the only one)");
  if (name.parts.empty()) throw Failure(what, HostError{EISDIR}, "/");
  Place place;
  auto step = [&](const std::string& entry) {
    std::string next = place.path + "/" + entry;
    int fd = openAt(place.directory.get(), entry.c_str(), kWalk | O_DIRECTORY, 0, stop);
    if (fd < 0) throw Failure(what, HostError{errno}, next);
    place.directory = Descriptor(fd);
    place.path = std::move(next);
  };

  if (name.relative) {
    // From the working directory, so that no path the host is given grows
    // with its depth; the climb out of it goes through "..".
    for (const std::string& part : name.hostPrefix) place.path += "/" + part;
    place.directory = Descriptor(openAt(AT_FDCWD, ".", kWalk | O_DIRECTORY, 0, stop));
    if (place.directory.get() < 0) throw Failure(what, HostError{errno}, place.path);
    for (std::size_t i = 0; i < name.climbed; ++i) {
      int fd = openAt(place.directory.get(), "..", kWalk | O_DIRECTORY, 0, stop);
      if (fd < 0) throw Failure(what, HostError{errno}, place.path);
      place.directory = Descriptor(fd);
    }
  } else {
    place.directory = Descriptor(openAt(AT_FDCWD, "/", kWalk | O_DIRECTORY, 0, stop));
    if (place.directory.get() < 0) throw Failure(what, HostError{errno}, "/");
    for (const std::string& part : name.hostPrefix) {
      if (unusablePart(part)) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
      step(part);
    }
  }
  for (std::size_t i = 0; i < name.parts.size(); ++i) {
    const std::string& part = name.parts[i];
    if (unusablePart(part)) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
    std::string entry = FoldedName::entryOf(place.directory.get(), part, what,
                                            place.path.empty() ? "/" : place.path);
    if (i + 1 == name.parts.size()) {
      place.exists = !entry.empty();
      place.entry = place.exists ? entry : part;
      break;
    }
    // A missing directory is named under the spelling the name gives it.
    if (entry.empty()) throw Failure(what, HostError{ENOENT}, place.path + "/" + part);
    step(entry);
  }
  place.path += "/" + place.entry;
  return place;
}

// Why what stands under a name is not a file to open, or nullptr for a
// regular file.
const char* notAFile(const struct stat& status) {
  if (S_ISREG(status.st_mode)) return nullptr;
  if (S_ISDIR(status.st_mode)) return "Is a directory";
  if (S_ISFIFO(status.st_mode)) return "it is a FIFO, not a regular file";
  if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
    return "it is a device, not a regular file";
  return "it is not a regular file";
}

// Whether a lock refusal says that the file system has no locks at all (a
// network file system without its lock service).
bool locksRefused(int error) { return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP; }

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

// The new file of a replacement: a temporary entry beside the file it replaces,
// renamed over that file's entry at commit and removed on any other ending.
class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(int fd, std::string name, Descriptor directory, std::string temporary,
                       std::string entry, std::string path, WaitNotice* notice,
                       const StopFlag* stop)
      : file_(fd, name, notice, stop, kUnbounded),
        notice_(notice),
        name_(std::move(name)),
        path_(std::move(path)),
        directory_(std::move(directory)),
        temporary_(std::move(temporary)),
        entry_(std::move(entry)) {}
  ~PosixReplacementFile() override { discard(); }

  std::size_t read(char* buffer, std::size_t n) override { return file_.read(buffer, n); }
  std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t n) override {
    return file_.readAt(offset, buffer, n);
  }
  void write(const char* data, std::size_t n) override { file_.write(data, n); }
  void seek(std::uint64_t position) override { file_.seek(position); }
  std::uint64_t size() override { return file_.size(); }
  FileIdentity identity() override { return file_.identity(); }
  void close() override { discard(); }

  void commit() override {
    if (finished_) throw Failure("replace " + name_, HostError{EBADF}, path_);
    finished_ = true;
    int fd = file_.release();
    // Renamed while still open, so its lock keeps other runs from taking it
    // for a killed run's leftover until it has its new name.
    tell(notice_);
    int error = 0;
    // Only the complete file is opened to those the earlier one was open to.
    std::string refused = giveEarlierAttributes(fd);
    if (!refused.empty()) {
      error = errno;
      ::unlinkat(directory_.get(), temporary_.c_str(), 0);
      ::close(fd);
      throw Failure("replace " + name_,
                    "the new file cannot be given the earlier file's " + refused + ": " +
                        std::strerror(error),
                    path_);
    }
    if (::fsync(fd) != 0) error = errno;
    if (error == 0 &&
        ::renameat(directory_.get(), temporary_.c_str(), directory_.get(), entry_.c_str()) != 0)
      error = errno;
    if (error != 0) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
    // A close that fails after the flush cannot take back the rename.
    ::close(fd);
    if (error != 0) throw Failure("replace " + name_, HostError{error}, path_);
    // The new name is in place; a directory that cannot be flushed leaves the
    // old entry or the new one after a crash, never a torn file.
    Descriptor readable(openAt(directory_.get(), ".", O_RDONLY | O_DIRECTORY));
    if (readable.get() >= 0) ::fsync(readable.get());
  }

 private:
  // Gives fd what decides who may use the file that it replaces, as that file
  // stands now, or what a new file gets when none stands there. Returns what
  // could not be given ("group"), errno set, or an empty text.
  std::string giveEarlierAttributes(int fd) {
    FileAttributes attributes = FileAttributes::fresh();
    struct stat earlier {};
    // A name that became something else meanwhile is renamed over as a new one.
    const int found = ::fstatat(directory_.get(), entry_.c_str(), &earlier, AT_SYMLINK_NOFOLLOW);
    if (found == 0 && S_ISREG(earlier.st_mode)) {
      Descriptor named(openAt(directory_.get(), entry_.c_str(), kWalk | O_NOFOLLOW));
      if (named.get() < 0 || !attributes.readFrom(named.get())) return "attributes";
    } else if (found != 0 && errno != ENOENT) {
      return "attributes";
    }
    return attributes.applyTo(fd);
  }

  // Never raises: the new file is thrown away, whatever the host says.
  void discard() {
    if (finished_) return;
    finished_ = true;
    int fd = file_.release();
    tell(notice_);
    ::unlinkat(directory_.get(), temporary_.c_str(), 0);
    if (fd >= 0) ::close(fd);
  }

  PosixFile file_;
  WaitNotice* notice_;
  std::string name_;
  std::string path_;  // the host's name of the file replaced, for messages
  Descriptor directory_;
  std::string temporary_;  // ".quillbay-<pid>-<random>.tmp": a part no DOS name may take
  std::string entry_;
  bool finished_ = false;
};

constexpr std::string_view kLeftoverStart = ".quillbay-";
constexpr std::string_view kLeftoverEnd = ".tmp";

// Whether directory's entry name is still the file open as fd.
bool stillNamed(int directory, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the new files that killed runs of the runner's account left in
// directory: its regular files named ".quillbay-*.tmp" that no live run holds
// locked. Never raises; what cannot be looked at or removed stays.
void removeLeftovers(int directory) {
  int fd = openAt(directory, ".", O_RDONLY | O_DIRECTORY);
  DIR* stream = fd < 0 ? nullptr : ::fdopendir(fd);
  if (stream == nullptr) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(stream)) {
    std::string_view name = entry->d_name;
    if (name.size() > kLeftoverStart.size() + kLeftoverEnd.size() &&
        name.starts_with(kLeftoverStart) && name.ends_with(kLeftoverEnd))
      names.emplace_back(name);
  }
  ::closedir(stream);
  for (const std::string& name : names) {
    // Only a regular file of the runner's own is opened: what another account
    // left under such a name, or planted there, stays.
    struct stat status {};
    if (::fstatat(directory, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
      continue;
    Descriptor file(openAt(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_uid != ::geteuid())
      continue;
    // Unlocked: its run is gone. The name is removed while the lock is held.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (stillNamed(directory, name, file.get())) ::unlinkat(directory, name.c_str(), 0);
  }
}

std::string temporaryName(std::mt19937_64& random) {
  static const char kDigits[] = "0123456789abcdef";
  std::string name(kLeftoverStart);
  name += std::to_string(::getpid()) + "-";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name += kDigits[bits & 15];
  return name.append(kLeftoverEnd);
}

}  // namespace

std::unique_ptr<File> PosixFileSystem::openRead(const DosName& name) {
  std::string path;
  return openFile(name, O_RDONLY, false, path);
}

std::unique_ptr<File> PosixFileSystem::openReadWrite(const DosName& name) {
  std::string path;
  std::unique_ptr<File> file = openFile(name, O_RDWR | O_CREAT | O_NOFOLLOW, true, path);
  lockWaiting(*file, "open " + name.text(), path);
  return file;
}

std::unique_ptr<File> PosixFileSystem::openHeld(const DosName& name) {
  std::string path;
  std::unique_ptr<File> file;
  try {
    file = openFile(name, O_RDONLY, false, path);
  } catch (const Failure&) {
    return nullptr;
  }
  lockWaiting(*file, "lock " + name.text(), path);
  return file;
}

bool PosixFileSystem::sameFile(const DosName& a, const DosName& b) {
  tell(notice_);
  auto identify = [stop = stop_](const DosName& name, struct stat& status) {
    try {
      Place place = locate(name, "find " + name.text(), stop);
      return place.exists && ::fstatat(place.directory.get(), place.entry.c_str(), &status, 0) == 0;
    } catch (const Failure&) {
      return false;
    }
  };
  struct stat first {};
  struct stat second {};
  return identify(a, first) && identify(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::vector<DosName> PosixFileSystem::relatives(const DosName& name) {
  tell(notice_);
  std::vector<DosName> found;
  try {
    const Place place = locate(name, "find " + name.text(), stop_);
    const std::string own = name.parts.back();
    Descriptor readable(openAt(place.directory.get(), ".", O_RDONLY | O_DIRECTORY));
    DIR* stream = readable.get() < 0 ? nullptr : ::fdopendir(readable.get());
    if (stream == nullptr) return found;
    readable.release();
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view text = entry->d_name;
      if (text.size() > own.size() && AsciiCase::equalFolded(text.substr(0, own.size()), own))
        entries.emplace_back(text);
    }
    ::closedir(stream);
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      // Only a regular file, looked at without following a link.
      struct stat status {};
      if (::fstatat(place.directory.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(status.st_mode))
        continue;
      DosName relative = name;
      relative.parts.back() = entry;
      found.push_back(std::move(relative));
    }
  } catch (const Failure&) {
  }
  return found;
}

std::string PosixFileSystem::hostPath(const DosName& name) {
  tell(notice_);
  return locate(name, "find " + name.text(), stop_).path;
}

std::unique_ptr<File> PosixFileSystem::openFile(const DosName& name, int flags, bool mayCreate,
                                                std::string& path) {
  tell(notice_);
  std::string text = name.text();
  std::string what = "open " + text;
  Place place = locate(name, what, stop_);
  path = place.path;
  if (!place.exists && !mayCreate) throw Failure(what, HostError{ENOENT}, place.path);

  // What stands under the name is looked at first: only a regular file is
  // ever opened, so no device is opened for reading and no FIFO waited on.
  const bool follow = (flags & O_NOFOLLOW) == 0;
  struct stat status {};
  if (::fstatat(place.directory.get(), place.entry.c_str(), &status,
                follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(status.st_mode)) throw Failure(what, kLinkRefused, place.path);
    if (const char* refused = notAFile(status)) throw Failure(what, refused, place.path);
  } else if (errno != ENOENT || !mayCreate) {
    throw Failure(what, HostError{errno}, place.path);
  }
  Descriptor fd(openWaiting(place.directory.get(), place.entry, flags, what, place.path));
  // Whatever took the name's place since it was looked at is refused here.
  if (::fstat(fd.get(), &status) != 0) throw Failure(what, HostError{errno}, place.path);
  if (const char* refused = notAFile(status)) throw Failure(what, refused, place.path);
  const int open = ::fcntl(fd.get(), F_GETFL);
  if (open < 0 || ::fcntl(fd.get(), F_SETFL, open & ~O_NONBLOCK) != 0)
    throw Failure(what, HostError{errno}, place.path);
  // What is read of a file opened for reading ends where the file ended when
  // it was opened: what is appended meanwhile is for a later run.
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  return std::make_unique<PosixFile>(
      fd.release(), std::move(text), notice_, stop_,
      reading ? static_cast<std::uint64_t>(status.st_size) : kUnbounded);
}

template <typename Attempt>
void PosixFileSystem::waitFor(std::chrono::milliseconds limit, const char* held,
                              const std::string& what, const std::string& path, Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!attempt()) {
    if (std::chrono::steady_clock::now() >= deadline)
      throw Failure(what, held + (" (waited " + seconds(limit) + ")"), path);
    if (stop_ != nullptr) stop_->check();
    tell(notice_);
    const timespec slice{0, 10'000'000};
    ::nanosleep(&slice, nullptr);
    if (stop_ != nullptr) stop_->check();
  }
}

int PosixFileSystem::openWaiting(int directory, const std::string& entry, int flags,
                                 const std::string& what, const std::string& path) {
  // O_NONBLOCK keeps an open of what took a regular file's place (a FIFO)
  // from waiting, and makes an open that breaks another process's lease
  // return at once; the kernel ends the lease after its lease-break time.
  // The system's time is read at the first open, not at every one.
  if (waits_.lease.count() < 0) waits_.lease = leaseBreakTime();
  int fd = -1;
  waitFor(waits_.lease, "it is held under another process's lease", what, path, [&] {
    fd = openAt(directory, entry.c_str(), flags | O_NONBLOCK, 0666, stop_);
    if (fd >= 0) return true;
    if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) throw Failure(what, kLinkRefused, path);
    if (errno != EWOULDBLOCK) throw Failure(what, HostError{errno}, path);
    return false;
  });
  return fd;
}

void PosixFileSystem::lockWaiting(File& file, const std::string& what, const std::string& path) {
  // The lock belongs to this open file description and goes with its close,
  // whatever else the process opens. Taken without blocking, so that the wait
  // is bounded and a stop signal ends it.
  const int fd = static_cast<PosixFile&>(file).descriptor();
  waitFor(waits_.lock, "it is locked by another process", what, path, [&] {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int error = errno;
    if (locksRefused(error)) return true;
    if (error != EWOULDBLOCK && error != EINTR) throw Failure(what, HostError{error}, path);
    return false;
  });
}

namespace {

// Raises unless the place is free or holds a file that a replacement may take
// over.
void checkPlace(const Place& place, const std::string& what) {
  // The earlier file must be a regular file, not a link to one: the rename
  // would replace the link, and a report written where a link was planted is
  // refused outright.
  if (!place.exists) return;
  struct stat earlier {};
  if (::fstatat(place.directory.get(), place.entry.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return;
    throw Failure(what, HostError{errno}, place.path);
  }
  if (S_ISLNK(earlier.st_mode)) throw Failure(what, kLinkRefused, place.path);
  if (const char* refused = notAFile(earlier)) throw Failure(what, refused, place.path);
  // A file without write bits is read-only for every runner, root too, as a
  // DOS read-only file is.
  if ((earlier.st_mode & 0222) == 0) throw Failure(what, "it is a read-only file", place.path);
}

}  // namespace

void PosixFileSystem::checkReplaceable(const DosName& name) {
  const std::string what = "create " + name.text();
  checkPlace(locate(name, what, stop_), what);
}

std::unique_ptr<ReplacementFile> PosixFileSystem::createReplacement(const DosName& name) {
  tell(notice_);
  std::string text = name.text();
  std::string what = "create " + text;
  Place place = locate(name, what, stop_);

  checkPlace(place, what);

  removeLeftovers(place.directory.get());
  std::mt19937_64 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  int error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporaryName(random);
    // Nobody but the runner may open it until it is complete.
    fd = openAt(place.directory.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                0600, stop_);
    if (fd < 0) {
      error = errno;
      if (error != EEXIST) break;
      continue;
    }
    // The new file is locked for its whole life, which marks it as a live
    // run's; where the file system refuses locks it stays unmarked, and no
    // cleaner can lock it either. Another run's cleaner may have taken it in
    // the moment before the lock; then it is gone, and the next name is tried.
    const int locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if ((locked == 0 || locksRefused(locked)) && stillNamed(place.directory.get(), temporary, fd))
      break;
    if (locked != 0 && locked != EWOULDBLOCK && !locksRefused(locked)) {
      ::unlinkat(place.directory.get(), temporary.c_str(), 0);
      ::close(fd);
      fd = -1;
      error = locked;
      break;
    }
    ::close(fd);
    fd = -1;
    error = EEXIST;
  }
  if (fd < 0) {
    // The directory, not the file, refused: say where the new file goes.
    const std::string directory = place.path.substr(0, place.path.rfind('/'));
    throw Failure(what,
                  std::strerror(error) +
                      std::string(" (the file is replaced by a new one renamed in this directory)"),
                  directory.empty() ? "/" : directory);
  }
  return std::make_unique<PosixReplacementFile>(fd, std::move(text), std::move(place.directory),
                                                std::move(temporary), std::move(place.entry),
                                                std::move(place.path), notice_, stop_);
}

std::vector<std::string> PosixFileSystem::currentDirectory(char drive) {
  if (drive != 'C') {
    throw Failure(std::string("drive ") + drive + ":", "no such drive (C: is the only one)");
  }
  tell(notice_);
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) throw Failure("current directory", HostError{errno});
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
