// FoldedName finds the directory entry that a name means when the case of the
// ASCII letters does not count, the way the board's file names are found on a
// host whose names have a case. Both the file system and the viewer use it.
#pragma once

#include <string>

namespace quillbay {

class FoldedName {
 public:
  FoldedName() = delete;

  // The entry of directory that part names: part itself when the directory
  // holds it as spelled, else the first entry in byte order that equals part
  // with a-z folded to A-Z on both sides; empty when none does. Raises a
  // Failure naming what, the host's reason and directory when the directory
  // cannot be read.
  static std::string entryOf(const std::string& directory, const std::string& part,
                             const std::string& what);
  // The same for a directory open as a descriptor (kept open); directoryPath
  // only names it in a Failure.
  static std::string entryOf(int directory, const std::string& part, const std::string& what,
                             const std::string& directoryPath);
};

}  // namespace quillbay
