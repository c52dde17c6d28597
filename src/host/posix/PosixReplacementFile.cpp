#include "host/posix/PosixReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#if __has_include(<linux/fs.h>)
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "host/Failure.h"
#include "host/posix/FileAttributes.h"
#include "host/posix/HostCall.h"

namespace quillbay {

namespace {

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
  DIR* stream = HostCall::listing(directory);
  if (stream == nullptr) return;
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
    Descriptor file(HostCall::openAt(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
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

// The replacement of name refused because the new file cannot be given the
// earlier file's refused (as giveEarlierAttributes names it), error saying why.
Failure attributesRefused(const std::string& name, const std::string& refused, int error,
                          const std::string& path) {
  return Failure(
      "replace " + name,
      "the new file cannot be given the earlier file's " + refused + ": " + std::strerror(error),
      path);
}

}  // namespace

std::unique_ptr<ReplacementFile> PosixReplacementFile::create(PosixPlace place, std::string name,
                                                              WaitNotice* notice,
                                                              const StopFlag* stop,
                                                              bool keepLeftovers) {
  const std::string what = "create " + name;
  place.checkReplaceable(what);

  if (!keepLeftovers) removeLeftovers(place.directory.get());
  std::mt19937_64 random(std::random_device{}());
  std::string temporary;
  int fd = -1;
  int error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporaryName(random);
    // Nobody but the runner may open it until it is complete.
    fd = HostCall::openAt(place.directory.get(), temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, stop);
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
    if ((locked == 0 || HostCall::locksRefused(locked)) &&
        stillNamed(place.directory.get(), temporary, fd))
      break;
    if (locked != 0 && locked != EWOULDBLOCK && !HostCall::locksRefused(locked)) {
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
  return std::make_unique<PosixReplacementFile>(fd, std::move(name), std::move(place.directory),
                                                std::move(temporary), std::move(place.entry),
                                                std::move(place.path), notice, stop);
}

void PosixReplacementFile::commit() {
  if (finished_) throw Failure("replace " + name_, HostError{EBADF}, path_);
  finished_ = true;
  int fd = file_.release();
  // Renamed while still open, so its lock keeps other runs from taking it
  // for a killed run's leftover until it has its new name.
  HostCall::tell(notice_);
  int error = 0;
  // Only the complete file is opened to those the earlier one was open to.
  std::string refused = giveEarlierAttributes(fd);
  if (!refused.empty()) {
    error = errno;
    ::unlinkat(directory_.get(), temporary_.c_str(), 0);
    ::close(fd);
    throw attributesRefused(name_, refused, error, path_);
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
  Descriptor readable(HostCall::openAt(directory_.get(), ".", O_RDONLY | O_DIRECTORY));
  if (readable.get() >= 0) ::fsync(readable.get());
}

void PosixReplacementFile::rehearse() {
  if (finished_) throw Failure("replace " + name_, HostError{EBADF}, path_);
  finished_ = true;
  const int fd = file_.release();
  HostCall::tell(notice_);
  const std::string refused = giveEarlierAttributes(fd);
  const int error = refused.empty() ? refusesRename() : errno;
  ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  ::close(fd);
  if (!refused.empty()) throw attributesRefused(name_, refused, error, path_);
  if (error != 0) throw Failure("replace " + name_, HostError{error}, path_);
}

int PosixReplacementFile::refusesRename() const {
#ifdef FS_IOC_GETFLAGS
  Descriptor earlier(HostCall::openAt(directory_.get(), entry_.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (earlier.get() < 0) return 0;  // none there, or none to read: the rename tells
  struct stat status {};
  if (::fstat(earlier.get(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  int flags = 0;
  if (::ioctl(earlier.get(), FS_IOC_GETFLAGS, &flags) != 0) return 0;
  if ((flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) return EPERM;
#endif
  return 0;
}

std::string PosixReplacementFile::giveEarlierAttributes(int fd) {
  FileAttributes attributes = FileAttributes::fresh();
  struct stat earlier {};
  // A name that became something else meanwhile is renamed over as a new one.
  const int found = ::fstatat(directory_.get(), entry_.c_str(), &earlier, AT_SYMLINK_NOFOLLOW);
  if (found == 0 && S_ISREG(earlier.st_mode)) {
    Descriptor named(
        HostCall::openAt(directory_.get(), entry_.c_str(), HostCall::kWalk | O_NOFOLLOW));
    if (named.get() < 0 || !attributes.readFrom(named.get())) return "attributes";
  } else if (found != 0 && errno != ENOENT) {
    return "attributes";
  }
  return attributes.applyTo(fd);
}

void PosixReplacementFile::discard() {
  if (finished_) return;
  finished_ = true;
  int fd = file_.release();
  HostCall::tell(notice_);
  ::unlinkat(directory_.get(), temporary_.c_str(), 0);
  if (fd >= 0) ::close(fd);
}

}  // namespace quillbay
