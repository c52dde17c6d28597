// FileAttributes is what decides who may use a file, apart from its bytes: its
// owner and group, its permission bits, its access ACL and its other extended
// attributes. A replacement takes them from the file it replaces once it is
// complete, so it is never open to anyone the earlier file was closed to.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace quillbay {

class FileAttributes {
 public:
  // Those of the file that path names (an O_PATH descriptor of a regular file,
  // reached through /proc/self/fd so that the file is never opened for
  // reading). Returns false with errno set when the host refuses to tell.
  bool readFrom(int pathFd);
  // Those a new file gets where no earlier one stands: the runner's owner, the
  // permission bits 0666 less the umask, no ACL of its own.
  static FileAttributes fresh();

  // Puts them on the open file fd: the extended attributes, then the owner
  // (where the runner may give it: a runner who may not keeps the file, with the
  // owner's bits), the group, the permission bits and last the ACL, whose mask
  // sets the group bits. Returns an empty text when all went on, otherwise
  // what could not ("group") with errno set.
  std::string applyTo(int fd) const;

 private:
  uid_t owner_ = static_cast<uid_t>(-1);  // -1: the runner
  gid_t group_ = static_cast<gid_t>(-1);
  mode_t mode_ = 0600;
  bool fresh_ = false;  // an ACL the directory gave the new file stays
  bool hasAcl_ = false;
  std::string acl_;  // system.posix_acl_access, as the host stores it
  std::vector<std::pair<std::string, std::string>> extended_;  // every other name, value
};

}  // namespace quillbay
