#include "host/posix/FileAttributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace quillbay {

namespace {

constexpr const char* kAcl = "system.posix_acl_access";
constexpr std::string_view kDefaultAcl = "system.posix_acl_default";

// A host without extended attributes on this file system has none to tell.
bool unsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP; }

// The bytes that get(buffer, size) yields, asked for again while they grow.
template <typename Get>
bool fetch(std::string& bytes, Get get) {
  for (;;) {
    ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    bytes.resize(static_cast<std::size_t>(size));
    ssize_t got = get(bytes.data(), bytes.size());
    if (got >= 0) {
      bytes.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;
  }
}

}  // namespace

bool FileAttributes::readFrom(int pathFd) {
  struct stat status {};
  if (::fstat(pathFd, &status) != 0) return false;
  owner_ = status.st_uid;
  group_ = status.st_gid;
  mode_ = status.st_mode & 0777;
  fresh_ = false;
  hasAcl_ = false;
  extended_.clear();
  const std::string path = "/proc/self/fd/" + std::to_string(pathFd);
  std::string names;
  if (!fetch(names, [&](char* to, std::size_t n) { return ::listxattr(path.c_str(), to, n); })) {
    return unsupported(errno);
  }
  for (std::size_t at = 0; at < names.size();) {
    const std::string name(names.c_str() + at);
    at += name.size() + 1;
    std::string value;
    if (!fetch(value, [&](char* to, std::size_t n) {
          return ::getxattr(path.c_str(), name.c_str(), to, n);
        })) {
      if (errno == ENODATA) continue;  // removed since the list was made
      return false;
    }
    if (name == kAcl) {
      hasAcl_ = true;
      acl_ = std::move(value);
    } else if (name != kDefaultAcl) {
      extended_.emplace_back(name, std::move(value));
    }
  }
  return true;
}

FileAttributes FileAttributes::fresh() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  FileAttributes attributes;
  attributes.mode_ = 0666 & ~mask;
  attributes.fresh_ = true;
  return attributes;
}

std::string FileAttributes::applyTo(int fd) const {
  for (const auto& [name, value] : extended_) {
    // What the host gave the new file already (a security label) stays.
    std::string present;
    const char* const key = name.c_str();
    const auto get = [fd, key](char* to, std::size_t n) { return ::fgetxattr(fd, key, to, n); };
    if (fetch(present, get) && present == value) continue;
    if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
      return "extended attribute " + name;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) return "owner";
  // A runner who may not give the file away keeps it, with the owner's bits.
  if (owner_ != static_cast<uid_t>(-1) && owner_ != status.st_uid &&
      ::fchown(fd, owner_, group_) != 0 && errno != EPERM)
    return "owner";
  if (::fstat(fd, &status) != 0) return "group";
  // Without its group the file may keep bits for its group only when there
  // are none.
  if (group_ != static_cast<gid_t>(-1) && group_ != status.st_gid &&
      ::fchown(fd, static_cast<uid_t>(-1), group_) != 0 && ((mode_ & 070) != 0 || hasAcl_))
    return "group";
  if (::fchmod(fd, mode_) != 0) return "permission bits";
  if (hasAcl_) {
    if (::fsetxattr(fd, kAcl, acl_.data(), acl_.size(), 0) != 0) return "ACL";
  } else if (!fresh_ && ::fremovexattr(fd, kAcl) != 0 && errno != ENODATA && !unsupported(errno)) {
    return "ACL";
  }
  return {};
}

}  // namespace quillbay
