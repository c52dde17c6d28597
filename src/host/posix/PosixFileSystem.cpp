/*
 * Turns DOS names into operations on host files. Nearly every method has PosixPlace find the
 * directory and the entry a name means, then works on that entry beside the directory's descriptor
 * instead of resolving the whole path again. Opening for reading and opening for writing share
 * openFile, which looks at the entry, opens it and checks the opened descriptor once more. Queries
 * that can do without an answer return false, an empty list or nullopt in some failures, whereas
 * the opens raise a Failure.
 */
#include "host/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "host/AsciiCase.h"
#include "host/Failure.h"
#include "host/posix/Descriptor.h"
#include "host/posix/HostCall.h"
#include "host/posix/PosixFile.h"
#include "host/posix/PosixPlace.h"
#include "host/posix/PosixReplacementFile.h"

namespace quillbay {

std::unique_ptr<File> PosixFileSystem::openRead(const DosName& name) {
  std::string path;
  return openFile(name, O_RDONLY, false, path);
}

std::unique_ptr<File> PosixFileSystem::openReadWrite(const DosName& name) {
  std::string path;
  std::unique_ptr<File> file = openFile(name, O_RDWR | O_CREAT | O_NOFOLLOW, true, path);
  // The open does not truncate, so the bytes of an existing file are untouched while the lock is
  // being asked for. path was filled in by openFile and serves the lock's failure text.
  waits_.lock(static_cast<PosixFile&>(*file).descriptor(), "it is locked by another process",
              "open " + name.text(), path);
  return file;
}

bool PosixFileSystem::sameFile(const DosName& a, const DosName& b) {
  HostCall::tell(notice_);
  auto identify = [stop = stop_](const DosName& name, struct stat& status) {
    try {
      PosixPlace place = PosixPlace::locate(name, "find " + name.text(), stop);
      // Flag 0 follows a symbolic link, so a link and its target count as the same file, unlike in
      // identity(). A name that is missing or cannot be located matches nothing, not even itself.
      return place.exists && ::fstatat(place.directory.get(), place.entry.c_str(), &status, 0) == 0;
    } catch (const Failure&) {
      return false;
    }
  };
  struct stat first {};
  struct stat second {};
  // Inode numbers repeat across file systems, so the device must agree as well.
  return identify(a, first) && identify(b, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::vector<DosName> PosixFileSystem::relatives(const DosName& name) {
  HostCall::tell(notice_);
  std::vector<DosName> found;
  // A directory that cannot be located or listed yields no relatives, not an error.
  try {
    const PosixPlace place = PosixPlace::locate(name, "find " + name.text(), stop_);
    const std::string own = name.parts.back();
    DIR* stream = HostCall::listing(place.directory.get());
    if (stream == nullptr) return found;
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view text = entry->d_name;
      // The entry must be strictly longer, which leaves out the name itself: "A.TXT" finds
      // "a.txt.bak" but not "a.txt".
      if (text.size() > own.size() && AsciiCase::equalFolded(text.substr(0, own.size()), own))
        entries.emplace_back(text);
    }
    ::closedir(stream);
    // The host lists entries in no fixed order; sorting by bytes makes the result repeatable.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) {
      // Only a regular file, looked at without following a link.
      struct stat status {};
      if (::fstatat(place.directory.get(), entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
          !S_ISREG(status.st_mode))
        continue;
      // The copy keeps the drive and the leading parts; only the last part becomes the host's
      // spelling.
      DosName relative = name;
      relative.parts.back() = entry;
      found.push_back(std::move(relative));
    }
  } catch (const Failure&) {
  }
  return found;
}

std::string PosixFileSystem::hostPath(const DosName& name) {
  HostCall::tell(notice_);
  return PosixPlace::locate(name, "find " + name.text(), stop_).path;
}

std::unique_ptr<File> PosixFileSystem::openFile(const DosName& name, int flags, bool mayCreate,
                                                std::string& path) {
  HostCall::tell(notice_);
  std::string text = name.text();
  std::string what = "open " + text;
  PosixPlace place = PosixPlace::locate(name, what, stop_);
  path = place.path;
  if (!place.exists && !mayCreate) throw Failure(what, HostError{ENOENT}, place.path);

  // What stands under the name is looked at first: only a regular file is
  // ever opened, so no device is opened for reading and no FIFO waited on.
  const bool follow = (flags & O_NOFOLLOW) == 0;
  struct stat status {};
  if (::fstatat(place.directory.get(), place.entry.c_str(), &status,
                follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
    // Only an open with O_NOFOLLOW can see a link here. Without it the target was examined, and a
    // dangling link ended as ENOENT.
    if (S_ISLNK(status.st_mode)) throw Failure(what, HostCall::kLinkRefused, place.path);
    if (const char* refused = HostCall::notAFile(status)) throw Failure(what, refused, place.path);
  } else if (errno != ENOENT || !mayCreate) {
    // A missing entry passes only when the open may create it; any other error ends the attempt.
    throw Failure(what, HostError{errno}, place.path);
  }
  Descriptor fd(waits_.open(place.directory.get(), place.entry, flags, what, place.path));
  // Whatever took the name's place since it was looked at is refused here.
  if (::fstat(fd.get(), &status) != 0) throw Failure(what, HostError{errno}, place.path);
  if (const char* refused = HostCall::notAFile(status)) throw Failure(what, refused, place.path);
  // The flags are read first so that clearing O_NONBLOCK leaves the other status flags as they
  // are.
  const int open = ::fcntl(fd.get(), F_GETFL);
  if (open < 0 || ::fcntl(fd.get(), F_SETFL, open & ~O_NONBLOCK) != 0)
    throw Failure(what, HostError{errno}, place.path);
  // What is read of a file opened for reading ends where the file ended when
  // it was opened: what is appended meanwhile is for a later run.
  const bool reading = (flags & O_ACCMODE) == O_RDONLY;
  // A file of 300 bytes that grows to 500 after the open still reads as 300. One opened for
  // writing has no such bound, since it must be able to read back what it appends.
  return std::make_unique<PosixFile>(
      fd.release(), std::move(text), notice_, stop_,
      reading ? static_cast<std::uint64_t>(status.st_size) : PosixFile::kUnbounded);
}

void PosixFileSystem::checkReplaceable(const DosName& name) {
  const std::string what = "create " + name.text();
  PosixPlace::locate(name, what, stop_).checkReplaceable(what);
}

std::unique_ptr<ReplacementFile> PosixFileSystem::createReplacement(const DosName& name) {
  HostCall::tell(notice_);
  const std::string text = name.text();
  return PosixReplacementFile::create(PosixPlace::locate(name, "create " + text, stop_), text,
                                      notice_, stop_, keepLeftovers_);
}

std::vector<std::string> PosixFileSystem::currentDirectory(char drive) {
  // The comparison is exact, so a lowercase c is refused too.
  if (drive != 'C') {
    throw Failure(std::string("drive ") + drive + ":", "no such drive (C: is the only one)");
  }
  HostCall::tell(notice_);
  const std::string path = HostCall::workingDirectory("current directory");
  std::vector<std::string> parts;
  std::string_view rest(path);
  while (!rest.empty()) {
    std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) slash = rest.size();
    if (slash > 0) parts.emplace_back(rest.substr(0, slash));
    // With "/home/user" the first pass finds the slash at 0, adds nothing and drops one character.
    // The next adds "home" and drops five, and the last finds no slash, adds "user" and drops all
    // four. Thus "/" gives an empty list, and doubled slashes add no empty parts.
    rest.remove_prefix(slash == rest.size() ? slash : slash + 1);
  }
  return parts;
}

namespace {

// Keeps the locked descriptor for as long as the caller keeps the hold; destroying the object is
// what ends the lock.
class DirectoryHold : public BoardDirectory::Hold {
 public:
  explicit DirectoryHold(Descriptor fd) : fd_(std::move(fd)) {}

 private:
  Descriptor fd_;
};

}  // namespace

std::unique_ptr<BoardDirectory::Hold> PosixFileSystem::hold() {
  HostCall::tell(notice_);
  const std::string what = "lock the board's directory";
  // The lock is put on the working directory itself, so no lock file has to be created or cleared
  // away.
  Descriptor fd(HostCall::openAt(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY, 0, stop_));
  if (fd.get() < 0) throw Failure(what, HostError{errno});
  // The lock goes with the descriptor's close.
  waits_.lock(fd.get(), "another run of the board holds it", what, "");
  return std::make_unique<DirectoryHold>(std::move(fd));
}

std::optional<FileIdentity> PosixFileSystem::identity(const DosName& name) {
  HostCall::tell(notice_);
  const std::string what = "find " + name.text();
  const PosixPlace place = PosixPlace::locate(name, what, stop_);
  struct stat status {};
  if (!place.exists) return std::nullopt;
  // A link is identified as itself, not as its target. ENOENT here means the entry went away after
  // it was located, which counts as absent, just as above.
  if (::fstatat(place.directory.get(), place.entry.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::nullopt;
    throw Failure(what, HostError{errno}, place.path);
  }
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::uint64_t> PosixFileSystem::freeBytes(const DosName& name) {
  HostCall::tell(notice_);
  const PosixPlace place = PosixPlace::locate(name, "find " + name.text(), stop_);
  struct statvfs space {};
  // The directory is asked, not the entry, so the name need not exist yet.
  if (::fstatvfs(place.directory.get(), &space) != 0) return std::nullopt;
  // f_bfree includes the blocks reserved for the superuser, which other users cannot fill; they
  // get f_bavail.
  const std::uint64_t blocks = ::geteuid() == 0 ? space.f_bfree : space.f_bavail;
  // Both counts are in units of f_frsize, not f_bsize: 1000 blocks of 4096 make 4096000 bytes.
  return blocks * static_cast<std::uint64_t>(space.f_frsize);
}

}  // namespace quillbay
