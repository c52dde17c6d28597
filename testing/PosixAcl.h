// Access ACLs in the form the host keeps them in an extended attribute, for
// tests that plant one on a file and read it back.
#pragma once

#include <sys/types.h>
#include <sys/xattr.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace quillbay {

inline constexpr const char* kAcl = "system.posix_acl_access";

// An access ACL as the host stores it: version 2, then each entry as tag,
// permissions and id, little-endian.
inline std::string aclBytes(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

// The bytes of a file's extended attribute, or "none" when it has none.
inline std::string attribute(const std::filesystem::path& path, const char* name) {
  char value[256];
  ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
  return got < 0 ? "none" : std::string(value, static_cast<std::size_t>(got));
}

}  // namespace quillbay
