// ActivityLog reads one activity log ACTIVITY.<extension> line by line, hands
// every line to the EntryMatcher and each recognised name to a DownloadSink. Its
// Progress gets one tick per line, and its counts what it read; both are kept
// per block of the log and handed over before anyone could look (a read of the
// log, a name for the report, the end of the scan), so that the display always
// shows what a tick per line would. A large log is read by a ParallelScan, on
// several threads, to the same lines, names, counts and failures.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "download/DownloadSink.h"
#include "host/FileSystem.h"
#include "host/Progress.h"
#include "host/StopFlag.h"
#include "scan/EntryMatcher.h"
#include "scan/ParallelScan.h"
#include "textio/TextReader.h"

namespace quillbay {

class ActivityLog : private ParallelScan::Tally {
 public:
  // What the scan of the log opened last found so far.
  struct Counts {
    std::uint64_t bytes = 0;       // the log's size when its scan began
    std::uint64_t from = 0;        // the byte offset the scan began at
    std::uint64_t to = 0;          // the byte offset after the last line examined
    std::uint64_t lines = 0;       // lines examined
    std::uint64_t downloads = 0;   // names handed to the sink
    std::uint64_t uploads = 0;     // marker lines turned away as uploads
    std::uint64_t nearMisses = 0;  // other marker lines that are no entry
  };
  // Which part of the log a scan reads: from a byte offset up to a limit, and
  // whether a last line that no CR or Ctrl-Z ended yet is held back (neither
  // examined nor counted; the scan's `to` stays before it).
  struct Part {
    std::uint64_t from = 0;
    std::uint64_t limit = std::numeric_limits<std::uint64_t>::max();
    bool holdUnended = false;
  };

  // The name of the log of an extension, as the system gives it: "ACTIVITY."
  // and the extension as stored ("ACTIVITY.001"; "ACTIVITY." for none).
  static std::string fileName(std::string_view extension);

  // Every argument must outlive the log.
  ActivityLog(FileSystem& files, StopFlag& stop, Progress& progress, DownloadSink& downloads);
  ActivityLog(const ActivityLog&) = delete;
  ActivityLog& operator=(const ActivityLog&) = delete;
  ~ActivityLog() override;

  // How a large log is read (ParallelScan::forMachine() unless set).
  void readLargeLogs(const ParallelScan::Shape& shape) { shape_ = shape; }

  // Opens the whole log of extension; the counts start again.
  void open(std::string_view extension);
  // Opens another file of the log for the part given (one a rotation made of
  // it, which no DOS name names); the progress shows name.
  void open(const DosName& file, std::string_view name, const Part& part);
  // The scan of the open log reads part, and its counts start again.
  void startAt(const Part& part);
  // Shows the progress, examines every line of the log, marks the progress
  // done. Each name reaches the sink and the download count at once, after the
  // lines before it have reached the progress. Raises Interrupted when the stop
  // flag is found raised at a block of the log.
  void scan();
  // Closes the log; does nothing when none is open.
  void close();
  bool isOpen() const { return reader_.isOpen(); }
  const Counts& counts() const { return counts_; }
  // A fingerprint of bytes [from, to) of the open log; the scan is not moved.
  std::uint64_t fingerprint(std::uint64_t from, std::uint64_t to) {
    return reader_.fingerprint(from, to);
  }
  // The open log's size in bytes.
  std::uint64_t size() { return reader_.size(); }
  // Which host file the open log is.
  FileIdentity identity() { return reader_.identity(); }
  // Whether what was read of the file opened last holds LF bytes and no CR.
  bool lfWithoutCr() const { return reader_.lfWithoutCr(); }

 private:
  void restart(const Part& part);
  // Counts and classifies one line, as the reader hands it out.
  void examine(std::string_view line) {
    static_assert(EntryMatcher::kLookAhead <= TextReader::kLookAhead);
    ++unshown_;
    const EntryMatcher::Verdict verdict = matcher_.classifyPadded(line);
    if (verdict.kind != EntryMatcher::Kind::Other) take(verdict);
  }
  // Counts a line with the marker; a name goes to the sink after handOver().
  void take(const EntryMatcher::Verdict& verdict);
  // Hands the lines examined since the last call to the counts and the
  // progress; the last of them ended before byte to.
  void handOver(std::uint64_t to);
  // What a ParallelScan examined, in file order.
  void lines(std::uint64_t lines, std::uint64_t uploads, std::uint64_t nearMisses,
             std::uint64_t to) override;
  void entry(std::string_view name, std::uint64_t to) override;
  void handOver() override { handOver(to_); }

  StopFlag& stop_;
  Progress& progress_;
  DownloadSink& downloads_;
  TextReader reader_;
  EntryMatcher matcher_;
  std::string name_;
  bool holdUnended_ = false;  // of the part being read
  Counts counts_;
  std::uint64_t unshown_ = 0;  // lines examined since the last handOver()
  std::uint64_t to_ = 0;       // after the last line a ParallelScan examined
  ParallelScan::Shape shape_ = ParallelScan::forMachine();
};

}  // namespace quillbay
