// PosixPlace is where a name in canonical DOS form lives on the host: the
// directory that holds its last part, open as a descriptor, and the entry
// there. Every open of the POSIX file system finds its file this way, one
// directory at a time, so that no path it hands the host grows with the
// board's depth.
#pragma once

#include <string>

#include "host/DosName.h"
#include "host/StopFlag.h"
#include "host/posix/Descriptor.h"

namespace quillbay {

struct PosixPlace {
  Descriptor directory;  // open for walking
  std::string entry;     // the matched entry, or the part itself when none matches
  bool exists = false;
  std::string path;  // the host's name of the file, for messages only

  // Walks to the directory that holds the name's last part, one directory
  // descriptor at a time, from the working directory for a relative name and
  // from the root otherwise; directory parts follow links as the host gives
  // them. Failures name what and the host path that stopped it; a stop ends an
  // open that waits (stop may be null).
  static PosixPlace locate(const DosName& name, const std::string& what, const StopFlag* stop);

  // Raises a Failure for what unless the place is free or holds a file that a
  // replacement may take over: a regular file, not a link to one, with a write
  // bit.
  void checkReplaceable(const std::string& what) const;
};

}  // namespace quillbay
