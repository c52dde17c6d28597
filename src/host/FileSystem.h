// FileSystem is the seam between the system and the host's files: it opens files
// named in canonical DOS form and tells the current drive and directory. The real
// one maps names onto a POSIX tree; the doubles keep files in memory or fail on
// purpose.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/DosName.h"
#include "host/File.h"
#include "host/ReplacementFile.h"

namespace quillbay {

class FileSystem {
 public:
  FileSystem() = default;
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;
  virtual ~FileSystem() = default;

  // Opens an existing file for reading, at position 0.
  virtual std::unique_ptr<File> openRead(const DosName& name) = 0;
  // Starts a new file, written from position 0, that is to replace name: the
  // existing file that name matches, or a new file under the upper-case name.
  // The earlier file is not touched before commit. Raises when the directory is
  // missing, when name is a symbolic link or anything else but a regular file,
  // or when the host refuses.
  virtual std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) = 0;
  // Raises the failure that createReplacement would raise for what stands under
  // the name now (a symbolic link, a directory, a device), creating nothing.
  virtual void checkReplaceable(const DosName& name) = 0;
  // Opens a file for reading and writing at position 0; a missing file is
  // created empty. The caller holds an exclusive lock on the file from the open
  // to the close; the open waits while another process holds it. A name that
  // is a symbolic link is refused, never written through.
  virtual std::unique_ptr<File> openReadWrite(const DosName& name) = 0;
  // Opens an existing file for reading and holds an exclusive lock on it while
  // the returned file lives; waits while another process holds it, and goes on
  // without the lock where the host has no locks. Returns null when the file
  // cannot be opened at all; raises only when the lock is not had in time.
  virtual std::unique_ptr<File> openHeld(const DosName& name) = 0;

  // The host's name of the file that an open or create of name reaches: the
  // matched existing entry, or the name under which a create would make it.
  // Opens nothing; raises a Failure as the open would when the drive or a
  // directory along the way does not exist.
  virtual std::string hostPath(const DosName& name) = 0;

  // Whether a and b name one existing host file: links followed, the same file
  // however it is reached (the same device and inode on a POSIX host). False
  // when either does not resolve to an existing file; never raises.
  virtual bool sameFile(const DosName& a, const DosName& b) = 0;

  // The regular files in the directory of name whose host names begin with the
  // host name of name's last part (its letters in either case) and go on after
  // it, name's own file left out, in byte order of those names: the files a
  // rotation made of a log ("ACTIVITY.001.1", "activity.001-20270104"). Each is
  // given as the name that opens it (name with its last part spelled as the
  // host spells the file, which no other entry of the directory spells alike).
  // Opens nothing; empty when the directory cannot be read.
  virtual std::vector<DosName> relatives(const DosName& name) = 0;

  // The drive letter ('C') used when a name gives none.
  virtual char currentDrive() = 0;
  // The parts of a drive's current directory, as the host gives them. Raises
  // when the drive does not exist.
  virtual std::vector<std::string> currentDirectory(char drive) = 0;
};

}  // namespace quillbay
