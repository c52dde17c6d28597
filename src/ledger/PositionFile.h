// PositionFile is QUILLBAY.POS, where incremental runs keep how far they read
// each log: a DOS text file with one line per log, its recorded part's length,
// fingerprints of that part's first and last 4 KiB and which host file it was,
// and a line for the newest predecessor of a log that was rotated (the file the
// log's earlier part went to), which is followed as a log is. While a run puts
// its outputs in place it also holds, marked pending, the run's identity, the
// mark of each output (LedgerOutput) and the run's new lines, so that the next
// run can tell whether a killed run's outputs stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileIdentity.h"
#include "host/FileSystem.h"
#include "scan/LogMark.h"
#include "scan/LogWalk.h"

namespace quillbay {

// An output's mark in the pending lines: its key ("report") and what it
// told of itself (MarkFields).
struct OutputMark {
  std::string key;
  std::string mark;
  bool operator==(const OutputMark&) const = default;
};

class PositionFile {
 public:
  static constexpr std::string_view kName = "QUILLBAY.POS";
  // The bytes at each end of a recorded part that its fingerprints cover.
  static constexpr std::uint64_t kPiece = LogMark::kPiece;
  // The lines it holds at most besides the pending ones: each listed log and
  // its newest predecessor.
  static constexpr std::size_t kMostLines = 2 * LogWalk::kSlots;
  // The most bytes such a file holds: kMostLines of the longest line, as many
  // pending, the pending report, a byte-order mark and a Ctrl-Z. A larger file
  // is damaged and is not read.
  static const std::uint64_t kMostBytes;

  struct Contents {
    std::vector<LogMark> logs;
    // The identity of the last run whose outputs were put in place: empty when
    // none was yet; nothing in a file that an earlier version wrote.
    std::optional<std::string> stoodRun;
    // Set while a run puts its outputs in place: the run's identity (16
    // hexadecimal digits; empty in a file that an earlier version wrote), the
    // outputs' marks in the order they are put in place, and the lines that
    // count once the first of them stands.
    std::string pendingRun;
    // Whether the pending run's identity becomes the stood run once its
    // outputs stand (a run with an output that waits for it).
    bool pendingKeep = false;
    std::vector<OutputMark> pendingOutputs;
    std::vector<LogMark> pendingLogs;
    bool pending() const { return !pendingOutputs.empty(); }
    bool operator==(const Contents&) const = default;
  };

  // The file's text: "ACTIVITY.001 length=N head=H tail=T device=D inode=I" CR
  // LF per log (without the identity when it is not known), the same after
  // "predecessor " for a predecessor, then "stood run=R" ("stood run=none"
  // before any run stood) when known, then, when pending, "pending run=R"
  // (followed by " keep" when pendingKeep), a "pending <key> <mark>" line per
  // output ("pending report bytes=N fingerprint=F replaced=D-I") and a
  // "pending " line per log. Fingerprints in 16 hexadecimal digits.
  static std::string format(const Contents& contents);
  // Raises a Failure naming the damaged line when text is not such a file. A
  // UTF-8 byte-order mark at its start and a Ctrl-Z at its end, which editors
  // add, are read as if they were not there.
  static Contents parse(std::string_view text);

  // QUILLBAY.POS of the current directory; nothing when there is none. Raises a
  // Failure that says what deleting the file gives when it cannot be read or is
  // damaged: a fresh start, or, when historyHolds, the positions of the last
  // night that the history recorded. One larger than kMostBytes is damaged
  // before a byte is read.
  static std::optional<Contents> read(FileSystem& files, bool historyHolds = false);
  // Replaces QUILLBAY.POS whole with contents: readers see the earlier file or
  // this one.
  static void write(FileSystem& files, const Contents& contents);
};

}  // namespace quillbay
