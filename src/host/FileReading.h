// FileReading is the part of the file system that opens existing files for
// reading: QUILLBAY.DAT, the logs, the position file.
#pragma once

#include <memory>

#include "host/DosName.h"
#include "host/File.h"

namespace quillbay {

class FileReading {
 public:
  FileReading() = default;
  FileReading(const FileReading&) = delete;
  FileReading& operator=(const FileReading&) = delete;
  virtual ~FileReading() = default;

  // Opens an existing file for reading, at position 0. It is read no further
  // than its length at this open.
  virtual std::unique_ptr<File> openRead(const DosName& name) = 0;
};

}  // namespace quillbay
