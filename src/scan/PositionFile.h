// PositionFile is QUILLBAY.POS, where incremental runs keep how far they read
// each log: a DOS text file with one line per log, its recorded part's length,
// fingerprints of that part's first and last 4 KiB and which host file it was,
// and a line for the newest predecessor of a log that was rotated (the file the
// log's earlier part went to), which is followed as a log is. While a run puts
// its report in place it also holds the run's new lines, marked pending, with
// the size and fingerprint of the report they belong to, so that the next run
// can tell which report a killed run left in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileIdentity.h"
#include "host/FileSystem.h"
#include "scan/LogWalk.h"

namespace quillbay {

// How far a log (or its predecessor) was read, and what its recorded part
// looked like.
struct LogMark {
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

// A whole file's size and fingerprint: which report stands in place.
struct FileMark {
  std::uint64_t bytes = 0;
  std::uint64_t fingerprint = 0;
  bool operator==(const FileMark&) const = default;
};

class PositionFile {
 public:
  static constexpr std::string_view kName = "QUILLBAY.POS";
  // The bytes at each end of a recorded part that its fingerprints cover.
  static constexpr std::uint64_t kPiece = 4096;
  // The lines it holds at most besides the pending ones: each listed log and
  // its newest predecessor.
  static constexpr std::size_t kMostLines = 2 * LogWalk::kSlots;
  // The most bytes such a file holds: kMostLines of the longest line, as many
  // pending, the pending report, a byte-order mark and a Ctrl-Z. A larger file
  // is damaged and is not read.
  static const std::uint64_t kMostBytes;

  struct Contents {
    std::vector<LogMark> logs;
    // Set while a run puts its report in place: the report's mark and the
    // lines that count once that report stands.
    std::optional<FileMark> pendingReport;
    std::vector<LogMark> pendingLogs;
    bool operator==(const Contents&) const = default;
  };

  // The file's text: "ACTIVITY.001 length=N head=H tail=T device=D inode=I" CR
  // LF per log (without the identity when it is not known), the same after
  // "predecessor " for a predecessor, then, when pending, "pending report
  // bytes=N fingerprint=F" and a "pending " line per log. Fingerprints in 16
  // hexadecimal digits.
  static std::string format(const Contents& contents);
  // Raises a Failure naming the damaged line when text is not such a file. A
  // UTF-8 byte-order mark at its start and a Ctrl-Z at its end, which editors
  // add, are read as if they were not there.
  static Contents parse(std::string_view text);

  // QUILLBAY.POS of the current directory; nothing when there is none. Raises a
  // Failure that says deleting the file starts afresh when it cannot be read or
  // is damaged; one larger than kMostBytes is damaged before a byte is read.
  static std::optional<Contents> read(FileSystem& files);
  // Replaces QUILLBAY.POS whole with contents: readers see the earlier file or
  // this one.
  static void write(FileSystem& files, const Contents& contents);

  // Whether the file exists with the size and fingerprint of mark; a file of
  // another size is not read.
  static bool matches(FileSystem& files, const DosName& name, const FileMark& mark);
};

}  // namespace quillbay
