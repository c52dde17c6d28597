// PosixFileSystem is the real FileSystem: it maps canonical DOS names onto the
// POSIX tree. Drive C: is the host's root directory and its current directory is
// the process's working directory; every part a name adds is looked up in its
// directory without regard to the case of ASCII letters. Its parts: PosixPlace
// finds where a name lives, PosixFile is an open file, PosixReplacementFile a
// new file that replaces another, PosixWaits bounds the waits on locks and
// leases, and FileAttributes carries a file's owner, mode and ACL over.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/BoardDirectory.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "host/WaitNotice.h"
#include "host/posix/PosixWaits.h"

namespace quillbay {

class PosixFileSystem : public FileSystem, public BoardDirectory {
 public:
  // How long an open waits for what another process holds.
  using Waits = WaitLimits;

  PosixFileSystem() = default;
  // stop ends every wait within a hundredth of a second of a stop signal (the
  // wait raises Interrupted): the waits for a lock or a lease look at it, and
  // an open, read or write that a signal cuts short (EINTR) raises when a stop
  // is noted and is made again otherwise; notice is told before every call to the host
  // that can wait (finding and opening files, and the reads, writes, flushes,
  // renames and closes of the files it hands out; not a read that the page
  // cache serves at once, straight on through a file). Both must outlive the files
  // handed out; notice may be null.
  PosixFileSystem(StopFlag& stop, WaitNotice* notice, Waits waits)
      : notice_(notice), stop_(&stop), waits_(&stop, notice, waits) {}
  PosixFileSystem(StopFlag& stop, WaitNotice* notice) : PosixFileSystem(stop, notice, Waits{}) {}

  // Each open raises a Failure naming the file and the host's reason when the
  // drive is not C:, a directory along the way is missing, the name resolves to
  // anything but a regular file (looked at before the open, so that no device
  // or FIFO is ever opened), or the host refuses the open. No open makes a
  // terminal the controlling one. A file under another process's lease is
  // waited for until the lease is broken. openRead needs an existing file;
  // openReadWrite makes a missing file under the upper-case name the part
  // gives, refuses a symbolic link and waits for the file's lock (where the
  // file system refuses locks, it goes on without). createReplacement refuses
  // an earlier file without write bits (a read-only file), and writes
  // ".quillbay-<pid>-<random>.tmp" beside it, created exclusively with no
  // access for anyone but the runner (the leftovers that killed runs of the
  // runner's account left there are removed first); commit gives it the earlier file's
  // extended attributes, owner (where the runner may), group, permission bits
  // and ACL (or, for a new file, 0666 less the umask), flushes it, renames it
  // over the matched entry or the upper-case name, and flushes the directory.
  // What cannot be given fails the commit, and the earlier file stays.
  std::unique_ptr<File> openRead(const DosName& name) override;
  std::unique_ptr<File> openReadWrite(const DosName& name) override;
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override;
  void checkReplaceable(const DosName& name) override;

  // Compares device and inode of the files the names reach, links followed.
  bool sameFile(const DosName& a, const DosName& b) override;

  // Lists the directory that an open of name reaches.
  std::vector<DosName> relatives(const DosName& name) override;

  // The host path an open or create of name reaches, found as they find it;
  // raises as they do when the drive or a directory along the way is missing.
  std::string hostPath(const DosName& name) override;

  // The lock is a flock on a descriptor of the working directory itself,
  // waited for as openReadWrite waits for a file's.
  std::unique_ptr<Hold> hold() override;
  // Device and inode of what stands under the name itself: a link is not
  // followed.
  std::optional<FileIdentity> identity(const DosName& name) override;
  // What statvfs gives for the name's directory: the blocks available to the
  // runner (root may also take the reserved ones).
  std::optional<std::uint64_t> freeBytes(const DosName& name) override;

  // From now on createReplacement leaves the temporaries that killed runs left
  // where they are, as the check, which names them, must.
  void keepLeftovers() { keepLeftovers_ = true; }

  char currentDrive() override { return 'C'; }
  // The working directory's parts as the host spells them; raises for any drive
  // but C: and when the working directory cannot be read.
  std::vector<std::string> currentDirectory(char drive) override;

 private:
  // Opens the regular file under name, with path set to its host name as soon
  // as that is found; raises a Failure for "open <name>" as the opens do.
  std::unique_ptr<File> openFile(const DosName& name, int flags, bool mayCreate, std::string& path);

  WaitNotice* notice_ = nullptr;
  StopFlag* stop_ = nullptr;
  PosixWaits waits_{nullptr, nullptr, Waits{}};
  bool keepLeftovers_ = false;
};

}  // namespace quillbay
