// FileReplacing is the part of the file system that puts a new file in the
// place of another whole: the report, the position file.
#pragma once

#include <memory>

#include "host/DosName.h"
#include "host/ReplacementFile.h"

namespace quillbay {

class FileReplacing {
 public:
  FileReplacing() = default;
  FileReplacing(const FileReplacing&) = delete;
  FileReplacing& operator=(const FileReplacing&) = delete;
  virtual ~FileReplacing() = default;

  // Starts a new file, written from position 0, that is to replace name: the
  // existing file that name matches, or a new file under the upper-case name.
  // The earlier file is not touched before commit. Raises when the directory is
  // missing, when name is a symbolic link or anything else but a regular file,
  // or when the host refuses.
  virtual std::unique_ptr<ReplacementFile> createReplacement(const DosName& name) = 0;
  // Raises the failure that createReplacement would raise for what stands under
  // the name now (a symbolic link, a directory, a device), creating nothing.
  virtual void checkReplaceable(const DosName& name) = 0;
};

}  // namespace quillbay
