// PosixFileSystem is the real FileSystem: it maps canonical DOS names onto the
// POSIX tree. Drive C: is the host's root directory and its current directory is
// the process's working directory; every part a name adds is looked up in its
// directory without regard to the case of ASCII letters.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "host/WaitNotice.h"

namespace quillbay {

class PosixFileSystem : public FileSystem {
 public:
  // How long an open waits for what another process holds.
  struct Waits {
    // The lock of a file opened for appending (QUILLBAY.ERR).
    std::chrono::milliseconds lock{10000};
    // A lease on the file (a sharing server's oplock) to be broken; negative:
    // the system's lease-break time (/proc/sys/fs/lease-break-time).
    std::chrono::milliseconds lease{-1};
  };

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
      : notice_(notice), stop_(&stop), waits_(waits) {}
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
  // Waits for the lock as openReadWrite does.
  std::unique_ptr<File> openHeld(const DosName& name) override;
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override;
  void checkReplaceable(const DosName& name) override;

  // Compares device and inode of the files the names reach, links followed.
  bool sameFile(const DosName& a, const DosName& b) override;

  // Lists the directory that an open of name reaches.
  std::vector<DosName> relatives(const DosName& name) override;

  // The host path an open or create of name reaches, found as they find it;
  // raises as they do when the drive or a directory along the way is missing.
  std::string hostPath(const DosName& name) override;

  char currentDrive() override { return 'C'; }
  // The working directory's parts as the host spells them; raises for any drive
  // but C: and when the working directory cannot be read.
  std::vector<std::string> currentDirectory(char drive) override;

 private:
  // Opens the regular file under name, with path set to its host name as soon
  // as that is found; raises a Failure for "open <name>" as the opens do.
  std::unique_ptr<File> openFile(const DosName& name, int flags, bool mayCreate, std::string& path);

  // Calls attempt until it returns true, a hundredth of a second apart, the
  // stop flag checked around each pause; raises a Failure for what and path,
  // held saying why, once limit has passed.
  template <typename Attempt>
  void waitFor(std::chrono::milliseconds limit, const char* held, const std::string& what,
               const std::string& path, Attempt attempt);
  // Opens the entry, waiting while a lease on it is being broken.
  int openWaiting(int directory, const std::string& entry, int flags, const std::string& what,
                  const std::string& path);
  // Takes an exclusive lock on a file this opened, waiting while another
  // process holds one; goes on without a lock where the file system refuses
  // locks. Raises a Failure for what and path when the lock is not had in time.
  void lockWaiting(File& file, const std::string& what, const std::string& path);

  WaitNotice* notice_ = nullptr;
  StopFlag* stop_ = nullptr;
  Waits waits_;
};

}  // namespace quillbay
