#include "host/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <vector>

#include "host/Failure.h"
#include "host/posix/FoldedName.h"

namespace quillbay {

namespace {

HostError hostReason(int error) { return HostError{error}; }

// A copy of a block: whole 64-byte pieces, each of which the compiler makes a few
// register moves of, then the rest. For a 512-byte block that is cheaper than
// the string move a copy of unknown length may become.
void copy(char* to, const char* from, std::size_t n) {
  constexpr std::size_t kPiece = 64;
  std::size_t done = 0;
  for (; done + kPiece <= n; done += kPiece) std::memcpy(to + done, from + done, kPiece);
  if (done < n) std::memcpy(to + done, from + done, n - done);
}

// Read-ahead size: a 512-byte block read is served from here, so a long log
// costs one read(2) per 256 KiB. At most three files are open at once.
constexpr std::size_t kReadAhead = 256 * 1024;

void tell(WaitNotice* notice) {
  if (notice != nullptr) notice->beforeWait();
}

class PosixFile : public File {
 public:
  PosixFile(int fd, std::string name, WaitNotice* notice)
      : fd_(fd), name_(std::move(name)), notice_(notice) {}
  ~PosixFile() override {
    if (fd_ >= 0) ::close(fd_);
  }

  std::size_t read(char* buffer, std::size_t n) override {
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

  void write(const char* data, std::size_t n) override {
    // The host's offset runs ahead of the position by what is still read ahead.
    if (next_ != held_) moveTo(position_, "write ");
    dropReadAhead();
    std::size_t done = 0;
    while (done < n) {
      tell(notice_);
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
    tell(notice_);
    if (::close(fd) != 0) throw Failure("close " + name_, hostReason(errno));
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
  bool refill() {
    if (!ahead_) ahead_ = std::make_unique<char[]>(kReadAhead);
    tell(notice_);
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
  WaitNotice* notice_;             // may be null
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

int openAt(int directory, const char* entry, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::openat(directory, entry, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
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
// Failures name what and the host path that stopped it.
Place locate(const DosName& name, const std::string& what) {
  if (name.drive != 'C') throw Failure(what, "no such drive (C: is the only one)");
  if (name.parts.empty()) throw Failure(what, hostReason(EISDIR), "/");
  Place place;
  auto step = [&](const std::string& entry) {
    std::string next = place.path + "/" + entry;
    int fd = openAt(place.directory.get(), entry.c_str(), kWalk | O_DIRECTORY);
    if (fd < 0) throw Failure(what, hostReason(errno), next);
    place.directory = Descriptor(fd);
    place.path = std::move(next);
  };

  if (name.relative) {
    // From the working directory, so that no path the host is given grows
    // with its depth; the climb out of it goes through "..".
    for (const std::string& part : name.hostPrefix) place.path += "/" + part;
    place.directory = Descriptor(openAt(AT_FDCWD, ".", kWalk | O_DIRECTORY));
    if (place.directory.get() < 0) throw Failure(what, hostReason(errno), place.path);
    for (std::size_t i = 0; i < name.climbed; ++i) {
      int fd = openAt(place.directory.get(), "..", kWalk | O_DIRECTORY);
      if (fd < 0) throw Failure(what, hostReason(errno), place.path);
      place.directory = Descriptor(fd);
    }
  } else {
    place.directory = Descriptor(openAt(AT_FDCWD, "/", kWalk | O_DIRECTORY));
    if (place.directory.get() < 0) throw Failure(what, hostReason(errno), "/");
    for (const std::string& part : name.hostPrefix) {
      if (unusablePart(part)) throw Failure(what, hostReason(ENOENT), place.path + "/" + part);
      step(part);
    }
  }
  for (std::size_t i = 0; i < name.parts.size(); ++i) {
    const std::string& part = name.parts[i];
    if (unusablePart(part)) throw Failure(what, hostReason(ENOENT), place.path + "/" + part);
    std::string entry = FoldedName::entryOf(place.directory.get(), part, what,
                                            place.path.empty() ? "/" : place.path);
    if (i + 1 == name.parts.size()) {
      place.exists = !entry.empty();
      place.entry = place.exists ? entry : part;
      break;
    }
    // A missing directory is named under the spelling the name gives it.
    if (entry.empty()) throw Failure(what, hostReason(ENOENT), place.path + "/" + part);
    step(entry);
  }
  place.path += "/" + place.entry;
  return place;
}

// The error, 0 when none, that makes an open descriptor unusable as a file:
// anything but a regular file is refused. Clears O_NONBLOCK on the way.
int checkRegular(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  return 0;
}

// Waits for an exclusive lock on the file. The lock belongs to this open file
// description and goes with its close, whatever else the process opens.
int lockWhole(int fd) {
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// The new file of a replacement: a temporary entry beside the file it replaces,
// renamed over that file's entry at commit and removed on any other ending.
class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(int fd, std::string name, Descriptor directory, std::string temporary,
                       std::string entry, std::string path, WaitNotice* notice)
      : file_(fd, name, notice),
        notice_(notice),
        name_(std::move(name)),
        path_(std::move(path)),
        directory_(std::move(directory)),
        temporary_(std::move(temporary)),
        entry_(std::move(entry)) {}
  ~PosixReplacementFile() override { discard(); }

  std::size_t read(char* buffer, std::size_t n) override { return file_.read(buffer, n); }
  void write(const char* data, std::size_t n) override { file_.write(data, n); }
  void seek(std::uint64_t position) override { file_.seek(position); }
  std::uint64_t size() override { return file_.size(); }
  void close() override { discard(); }

  void commit() override {
    if (finished_) throw Failure("replace " + name_, hostReason(EBADF), path_);
    finished_ = true;
    int fd = file_.release();
    // Renamed while still open, so its lock keeps other runs from taking it
    // for a killed run's leftover until it has its new name.
    tell(notice_);
    int error = 0;
    if (::fsync(fd) != 0) error = errno;
    if (error == 0 &&
        ::renameat(directory_.get(), temporary_.c_str(), directory_.get(), entry_.c_str()) != 0)
      error = errno;
    if (error != 0) ::unlinkat(directory_.get(), temporary_.c_str(), 0);
    // A close that fails after the flush cannot take back the rename.
    ::close(fd);
    if (error != 0) throw Failure("replace " + name_, hostReason(error), path_);
    // The new name is in place; a directory that cannot be flushed leaves the
    // old entry or the new one after a crash, never a torn file.
    Descriptor readable(openAt(directory_.get(), ".", O_RDONLY | O_DIRECTORY));
    if (readable.get() >= 0) ::fsync(readable.get());
  }

 private:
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

// Removes the new files that killed runs left in directory: regular files
// named ".quillbay-*.tmp" that no live run holds locked. Never raises; what
// cannot be looked at or removed stays.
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
    Descriptor file(openAt(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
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
  return openFile(name, "open ", O_RDONLY, false, false);
}

std::unique_ptr<File> PosixFileSystem::openReadWrite(const DosName& name) {
  return openFile(name, "open ", O_RDWR | O_CREAT | O_NOFOLLOW, true, true);
}

bool PosixFileSystem::sameFile(const DosName& a, const DosName& b) {
  tell(notice_);
  auto identify = [](const DosName& name, struct stat& status) {
    try {
      Place place = locate(name, "find " + name.text());
      return place.exists &&
             ::fstatat(place.directory.get(), place.entry.c_str(), &status, 0) == 0;
    } catch (const Failure&) {
      return false;
    }
  };
  struct stat first {};
  struct stat second {};
  return identify(a, first) && identify(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string PosixFileSystem::hostPath(const DosName& name) {
  tell(notice_);
  return locate(name, "find " + name.text()).path;
}

std::unique_ptr<File> PosixFileSystem::openFile(const DosName& name, const std::string& verb,
                                                int flags, bool mayCreate, bool lock) {
  tell(notice_);
  std::string text = name.text();
  std::string what = verb + text;
  Place place = locate(name, what);
  if (!place.exists && !mayCreate) throw Failure(what, hostReason(ENOENT), place.path);

  // O_NONBLOCK keeps an open of a FIFO or device from waiting; a regular file
  // ignores it, and anything else is refused below.
  int fd = openAt(place.directory.get(), place.entry.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0 && errno == ELOOP && (flags & O_NOFOLLOW) != 0)
    throw Failure(what, kLinkRefused, place.path);
  if (fd < 0) throw Failure(what, hostReason(errno), place.path);
  int error = checkRegular(fd);
  if (error == 0 && lock) error = lockWhole(fd);
  if (error != 0) {
    ::close(fd);
    throw Failure(what, hostReason(error), place.path);
  }
  return std::make_unique<PosixFile>(fd, std::move(text), notice_);
}

namespace {

// Whether a file stands under the place that a replacement may take over, with
// its status in earlier.
bool replaceable(const Place& place, const std::string& what, struct stat& earlier) {
  // The earlier file must be a regular file, not a link to one: the rename
  // would replace the link, and a report written where a link was planted is
  // refused outright.
  if (!place.exists) return false;
  if (::fstatat(place.directory.get(), place.entry.c_str(), &earlier, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return false;
    throw Failure(what, hostReason(errno), place.path);
  }
  if (S_ISLNK(earlier.st_mode)) throw Failure(what, kLinkRefused, place.path);
  if (S_ISDIR(earlier.st_mode)) throw Failure(what, hostReason(EISDIR), place.path);
  if (!S_ISREG(earlier.st_mode)) throw Failure(what, hostReason(EINVAL), place.path);
  return true;
}

}  // namespace

void PosixFileSystem::checkReplaceable(const DosName& name) {
  const std::string what = "create " + name.text();
  struct stat earlier {};
  replaceable(locate(name, what), what, earlier);
}

std::unique_ptr<ReplacementFile> PosixFileSystem::createReplacement(const DosName& name) {
  tell(notice_);
  std::string text = name.text();
  std::string what = "create " + text;
  Place place = locate(name, what);

  // The earlier file's permission bits and, where the host allows, its owner go
  // over to the new one.
  struct stat earlier {};
  const bool keep = replaceable(place, what, earlier);

  removeLeftovers(place.directory.get());
  std::mt19937_64 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  int error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporaryName(random);
    fd = openAt(place.directory.get(), temporary.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (fd < 0) {
      error = errno;
      if (error != EEXIST) break;
      continue;
    }
    // The new file is locked for its whole life, which marks it as a live
    // run's. Another run's cleaner may have taken it in the moment before the
    // lock; then it is gone, and the next name is tried.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(place.directory.get(), temporary, fd)) {
      ::close(fd);
      fd = -1;
      error = EEXIST;
    }
  }
  if (fd < 0) throw Failure(what, hostReason(error), place.path);
  if (keep) {
    // Refusals here leave the new file as the host made it.
    if (::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
    }
    if (::fchmod(fd, earlier.st_mode & 0777) != 0) {
    }
  }
  return std::make_unique<PosixReplacementFile>(fd, std::move(text), std::move(place.directory),
                                                std::move(temporary), std::move(place.entry),
                                                std::move(place.path), notice_);
}

std::vector<std::string> PosixFileSystem::currentDirectory(char drive) {
  if (drive != 'C') {
    throw Failure(std::string("drive ") + drive + ":", "no such drive (C: is the only one)");
  }
  tell(notice_);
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
