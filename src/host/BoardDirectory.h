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

  // An identity of the file that name reaches now, the same however often it is
  // written in place and another as soon as another file takes the name
  // ("2049-131078", device and inode, on a POSIX host: digits, lower-case
  // letters and '-' only).
  // Empty when nothing stands under the name. Raises a Failure when the host
  // cannot tell.
  virtual std::string identity(const DosName& name) = 0;

  // The bytes that a file created under name may still take on the file system
  // that would hold it; nothing where the host cannot tell. Raises a Failure
  // when the drive or a directory along the way does not exist.
  virtual std::optional<std::uint64_t> freeBytes(const DosName& name) = 0;
};

}  // namespace quillbay
