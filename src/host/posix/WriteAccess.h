// WriteAccess tells who, apart from root, may change a file or a directory:
// its owner, its group and the others by their permission bits, and the users
// and groups that its access ACL names. Root asks before it works in a board,
// so that it never works as root where another account could plant a file.
#pragma once

#include <sys/stat.h>

#include <string>

namespace quillbay {

class WriteAccess {
 public:
  WriteAccess() = delete;

  // The first account other than root that may write what path names (links
  // followed), given status as the host gave it for that file, in the words
  // "user bbs", "group bbs" or "others"; empty when only root may. The group
  // root (gid 0) counts as root. An ACL that cannot be read counts by the
  // permission bits alone, whose group bits are then the ACL's mask.
  static std::string otherWriter(const std::string& path, const struct stat& status);

  // "user bbs", or "uid 4242" for an id without an account entry.
  static std::string userName(uid_t uid);
  // "group bbs", or "gid 4242" for an id without a group entry.
  static std::string groupName(gid_t gid);
};

}  // namespace quillbay
