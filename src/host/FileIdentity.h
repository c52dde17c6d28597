// FileIdentity tells one host file from every other that exists at the same
// time, however it is named: a POSIX host's device and inode. A file keeps it
// when it is renamed; a copy gets its own; a number freed by a removed file may
// be given to a new one.
#pragma once

#include <cstdint>

namespace quillbay {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

}  // namespace quillbay
