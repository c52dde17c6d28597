// PositionFile is QUILLBAY.POS, where incremental runs keep how far they read
// each log: a DOS text file with one line per log, its recorded part's length
// and fingerprints of that part's first and last 4 KiB. While a run puts its
// outputs in place it also holds, marked pending, the run's identity, the mark
// of each output (LedgerOutput) and the run's new lines, so that the next run
// can tell whether a killed run's outputs stand.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/FileSystem.h"

namespace quillbay {

// How far a log was read, and what its recorded part looked like.
struct LogMark {
  std::string log;           // the log's file name in DOS form: "ACTIVITY.001"
  std::uint64_t length = 0;  // bytes of the recorded part, from the log's start
  std::uint64_t head = 0;    // fingerprint of its first kPiece bytes (all, when shorter)
  std::uint64_t tail = 0;    // fingerprint of its last kPiece bytes (all, when shorter)
  bool operator==(const LogMark&) const = default;
};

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
  static constexpr std::uint64_t kPiece = 4096;

  struct Contents {
    std::vector<LogMark> logs;
    // Set while a run puts its outputs in place: the run's identity (16
    // hexadecimal digits; empty in a file that an earlier version wrote), the
    // outputs' marks in the order they are put in place, and the lines that
    // count once the first of them stands.
    std::string pendingRun;
    std::vector<OutputMark> pendingOutputs;
    std::vector<LogMark> pendingLogs;
    bool pending() const { return !pendingOutputs.empty(); }
    bool operator==(const Contents&) const = default;
  };

  // The file's text: "ACTIVITY.001 length=N head=H tail=T" CR LF per log, then,
  // when pending, "pending run=R", a "pending <key> <mark>" line per output
  // ("pending report bytes=N fingerprint=F replaced=I") and a "pending " line
  // per log. Fingerprints in 16 hexadecimal digits.
  static std::string format(const Contents& contents);
  // Raises a Failure naming the damaged line when text is not such a file.
  static Contents parse(std::string_view text);

  // QUILLBAY.POS of the current directory; nothing when there is none. Raises a
  // Failure that says deleting the file starts afresh when it cannot be read or
  // is damaged.
  static std::optional<Contents> read(FileSystem& files);
  // Replaces QUILLBAY.POS whole with contents: readers see the earlier file or
  // this one.
  static void write(FileSystem& files, const Contents& contents);
};

}  // namespace quillbay
