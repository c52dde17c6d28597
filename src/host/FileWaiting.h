// FileWaiting is the part of the file system that holds a file locked for as
// long as a run must keep another run out, waiting while another process
// holds it.
#pragma once

#include <memory>

#include "host/DosName.h"
#include "host/File.h"

namespace quillbay {

class FileWaiting {
 public:
  FileWaiting() = default;
  FileWaiting(const FileWaiting&) = delete;
  FileWaiting& operator=(const FileWaiting&) = delete;
  virtual ~FileWaiting() = default;

  // Opens an existing file for reading and holds an exclusive lock on it while
  // the returned file lives; waits while another process holds it, and goes on
  // without the lock where the host has no locks. Returns null when the file
  // cannot be opened at all; raises only when the lock is not had in time.
  virtual std::unique_ptr<File> openHeld(const DosName& name) = 0;
};

}  // namespace quillbay
