// FileNames is the part of the file system that resolves names: where a name
// in canonical DOS form reaches on the host, whether two names reach one file,
// which files a rotation made of a log, and the current drive and directory.
// It opens nothing. Every other role of the file system takes names that it
// resolves.
#pragma once

#include <string>
#include <vector>

#include "host/DosName.h"

namespace quillbay {

class FileNames {
 public:
  FileNames() = default;
  FileNames(const FileNames&) = delete;
  FileNames& operator=(const FileNames&) = delete;
  virtual ~FileNames() = default;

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
