#include "host/posix/WriteAccess.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace quillbay {

namespace {

// The tags and the write bit of an access ACL as the host stores it: a
// version of 2, then each entry as tag, permissions and id, little-endian.
constexpr std::uint16_t kUserObject = 0x01;
constexpr std::uint16_t kUser = 0x02;
constexpr std::uint16_t kGroupObject = 0x04;
constexpr std::uint16_t kGroup = 0x08;
constexpr std::uint16_t kMask = 0x10;
constexpr std::uint16_t kWrite = 0x02;

struct AclEntry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};

std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

// The entries of path's access ACL; none when it has none or it cannot be read.
std::vector<AclEntry> aclOf(const std::string& path) {
  std::string bytes(4096, '\0');
  const ssize_t got =
      ::getxattr(path.c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
  if (got < 4) return {};
  bytes.resize(static_cast<std::size_t>(got));
  if (little(bytes, 0, 4) != 2) return {};
  std::vector<AclEntry> entries;
  for (std::size_t at = 4; at + 8 <= bytes.size(); at += 8) {
    entries.push_back({static_cast<std::uint16_t>(little(bytes, at, 2)),
                       static_cast<std::uint16_t>(little(bytes, at + 2, 2)),
                       little(bytes, at + 4, 4)});
  }
  return entries;
}

}  // namespace

std::string WriteAccess::userName(uid_t uid) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  return found != nullptr ? "user " + std::string(found->pw_name) : "uid " + std::to_string(uid);
}

std::string WriteAccess::groupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  return found != nullptr ? "group " + std::string(found->gr_name) : "gid " + std::to_string(gid);
}

std::string WriteAccess::otherWriter(const std::string& path, const struct stat& status) {
  // An owner may give itself the write bit whatever the bits say.
  if (status.st_uid != 0) return userName(status.st_uid);
  if ((status.st_mode & S_IWOTH) != 0) return "others";
  const std::vector<AclEntry> acl = aclOf(path);
  if (acl.empty()) {
    if ((status.st_mode & S_IWGRP) != 0 && status.st_gid != 0) return groupName(status.st_gid);
    return {};
  }
  // With an ACL the group bits are its mask, which bounds every entry but the
  // owner's and the others'.
  std::uint16_t mask = kWrite;
  for (const AclEntry& entry : acl)
    if (entry.tag == kMask) mask = entry.permissions;
  if ((mask & kWrite) == 0) return {};
  for (const AclEntry& entry : acl) {
    if ((entry.permissions & kWrite) == 0 || entry.tag == kUserObject) continue;
    if (entry.tag == kUser && entry.id != 0) return userName(entry.id);
    if (entry.tag == kGroup && entry.id != 0) return groupName(entry.id);
    if (entry.tag == kGroupObject && status.st_gid != 0) return groupName(status.st_gid);
  }
  return {};
}

}  // namespace quillbay
