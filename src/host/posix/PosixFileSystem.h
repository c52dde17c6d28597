// PosixFileSystem is the real FileSystem: it maps canonical DOS names onto the
// POSIX tree. Drive C: is the host's root directory and its current directory is
// the process's working directory; every part a name adds is looked up in its
// directory without regard to the case of ASCII letters.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/FileSystem.h"
#include "host/WaitNotice.h"

namespace quillbay {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem() = default;
  // notice is told before every call to the host that can wait (finding and
  // opening files, and the reads, writes, flushes, renames and closes of the
  // files it hands out) and must outlive them.
  explicit PosixFileSystem(WaitNotice& notice) : notice_(&notice) {}

  // Each open raises a Failure naming the file and the host's reason when the
  // drive is not C:, a directory along the way is missing, the name resolves to
  // anything but a regular file, or the host refuses the open. openRead needs an
  // existing file; openReadWrite makes a missing file under the upper-case name
  // the part gives; it refuses a symbolic link. createReplacement writes ".quillbay-<pid>-<random>.tmp"
  // beside the file it replaces (created exclusively, with the earlier file's
  // permission bits and owner where it exists); commit flushes it, renames it
  // over the matched entry or the upper-case name, and flushes the directory.
  std::unique_ptr<File> openRead(const DosName& name) override;
  std::unique_ptr<File> openReadWrite(const DosName& name) override;
  std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) override;
  void checkReplaceable(const DosName& name) override;

  // Compares device and inode of the files the names reach, links followed.
  bool sameFile(const DosName& a, const DosName& b) override;

  // The host path an open or create of name reaches, found as they find it;
  // raises as they do when the drive or a directory along the way is missing.
  std::string hostPath(const DosName& name) override;

  char currentDrive() override { return 'C'; }
  // The working directory's parts as the host spells them; raises for any drive
  // but C: and when the working directory cannot be read.
  std::vector<std::string> currentDirectory(char drive) override;

 private:
  std::unique_ptr<File> openFile(const DosName& name, const std::string& verb, int flags,
                                 bool mayCreate, bool lock);

  WaitNotice* notice_ = nullptr;
};

}  // namespace quillbay
