// RecordedPart tells whether a file still begins with the part of a log that an
// incremental run recorded (its length, and the fingerprints of its first and
// last 4 KiB), and records such a part. It reads a log open for its scan and a
// file looked at for what a rotation made of a log alike.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/File.h"
#include "scan/ActivityLog.h"
#include "scan/LogMark.h"
#include "textio/TextReader.h"

namespace quillbay {

class RecordedPart {
 public:
  RecordedPart() = delete;

  // Whether the file begins with mark's recorded part, whatever its name and
  // identity. Reads up to 8 KiB of it.
  static bool heldBy(ActivityLog& log, const LogMark& mark) { return held(log, mark); }
  static bool heldBy(File& file, const LogMark& mark) {
    Opened opened{file};
    return held(opened, mark);
  }

  // The mark of what the scan of the open log read: its bytes up to the scan's
  // end, and the file's identity. Reads up to 8 KiB of it.
  static LogMark of(ActivityLog& log, const std::string& key, LogMark::Role role) {
    const std::uint64_t to = log.counts().to;
    const std::uint64_t piece = std::min(LogMark::kPiece, to);
    return {key, to, log.fingerprint(0, piece), log.fingerprint(to - piece, to), log.identity(),
            role};
  }

 private:
  struct Opened {
    File& file;
    std::uint64_t size() { return file.size(); }
    std::uint64_t fingerprint(std::uint64_t from, std::uint64_t to) {
      return TextReader::fingerprint(file, from, to);
    }
  };

  template <typename Source>
  static bool held(Source& source, const LogMark& mark) {
    if (source.size() < mark.length) return false;
    const std::uint64_t piece = std::min(LogMark::kPiece, mark.length);
    return source.fingerprint(0, piece) == mark.head &&
           source.fingerprint(mark.length - piece, mark.length) == mark.tail;
  }
};

}  // namespace quillbay
