// LogMark is how far an incremental run read a log (or the log's predecessor
// after a rotation) and what that recorded part looked like, as QUILLBAY.POS
// keeps it between runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/FileIdentity.h"

namespace quillbay {

// How far a log (or its predecessor) was read, and what its recorded part
// looked like.
struct LogMark {
  // The bytes at each end of a recorded part that its fingerprints cover.
  static constexpr std::uint64_t kPiece = 4096;

  enum class Role {
    Log,          // the file under the log's name
    Predecessor,  // the log's newest predecessor, known by its identity
  };
  std::string log;           // the log's file name in DOS form: "ACTIVITY.001"
  std::uint64_t length = 0;  // bytes of the recorded part, from the file's start
  std::uint64_t head = 0;    // fingerprint of its first kPiece bytes (all, when shorter)
  std::uint64_t tail = 0;    // fingerprint of its last kPiece bytes (all, when shorter)
  // The file read; none in a line that a run before identities were kept
  // wrote, and for a log that was missing.
  std::optional<FileIdentity> file;
  Role role = Role::Log;
  bool operator==(const LogMark&) const = default;
};

}  // namespace quillbay
