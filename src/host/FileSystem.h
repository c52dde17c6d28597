// FileSystem is the seam between the system and the host's files, in its
// roles: resolving names (FileNames), reading (FileReading), replacing
// (FileReplacing) and appending (FileAppending); waiting for the board's lock
// is BoardDirectory's. A part of the system that needs one role takes that
// role; one that needs several takes the whole. The real one maps names onto a POSIX
// tree; the doubles keep files in memory, fail on purpose, or stand for one
// role and take the rest from another file system.
#pragma once

#include "host/FileAppending.h"
#include "host/FileNames.h"
#include "host/FileReading.h"
#include "host/FileReplacing.h"

namespace quillbay {

class FileSystem : public FileNames,
                   public FileReading,
                   public FileReplacing,
                   public FileAppending {};

}  // namespace quillbay
