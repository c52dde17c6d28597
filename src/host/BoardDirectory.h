// BoardDirectory is the seam to the board's directory as a whole, beside the
// files in it: the lock that keeps two runs of one board apart, the identity of
// the file a name reaches, and the free space where a file would be created.
// The real one works on the POSIX tree; the memory double keeps all three in
// memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/DosName.h"
#include "host/FileIdentity.h"

namespace quillbay {

class BoardDirectory {
 public:
  // A lock held while it lives.
  class Hold {
   public:
    Hold() = default;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    virtual ~Hold() = default;
  };

  BoardDirectory() = default;
  BoardDirectory(const BoardDirectory&) = delete;
  BoardDirectory& operator=(const BoardDirectory&) = delete;
  virtual ~BoardDirectory() = default;

  // Holds an exclusive lock on the current directory itself (no file is made
  // for it, and no file in it can be replaced from under it) while the
  // returned hold lives. Waits while another process holds it; raises a
  // Failure when that lasts too long, Interrupted on a stop signal. Goes on
  // without the lock where the host has no locks.
  virtual std::unique_ptr<Hold> hold() = 0;

  // The identity of the file that stands under name now (a link is not
  // followed): the same however often the file is written in place, another
  // as soon as another file takes the name. Nothing when no file stands there.
  // Raises a Failure when the host cannot tell.
  virtual std::optional<FileIdentity> identity(const DosName& name) = 0;

  // The bytes that a file created under name may still take on the file system
  // that would hold it; nothing where the host cannot tell. Raises a Failure
  // when the drive or a directory along the way does not exist.
  virtual std::optional<std::uint64_t> freeBytes(const DosName& name) = 0;
};

}  // namespace quillbay
