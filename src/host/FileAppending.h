// FileAppending is the part of the file system that opens a file that several
// processes add to, each under an exclusive lock: QUILLBAY.ERR.
#pragma once

#include <memory>

#include "host/DosName.h"
#include "host/File.h"

namespace quillbay {

class FileAppending {
 public:
  FileAppending() = default;
  FileAppending(const FileAppending&) = delete;
  FileAppending& operator=(const FileAppending&) = delete;
  virtual ~FileAppending() = default;

  // Opens a file for reading and writing at position 0; a missing file is
  // created empty. The caller holds an exclusive lock on the file from the open
  // to the close; the open waits while another process holds it. A name that
  // is a symbolic link is refused, never written through.
  virtual std::unique_ptr<File> openReadWrite(const DosName& name) = 0;
};

}  // namespace quillbay
