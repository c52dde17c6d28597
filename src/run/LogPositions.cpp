/*
 * Decides where the scan of each log starts in an incremental run and saves where it ended, in
 * step with the report. load() or loadText() fills the settled positions, and settle() may replace
 * them with the pending ones, so both belong before the first begin(). Each begin() and end() pair
 * then adds a log's range and mark, and commit() writes those marks together with the settled ones
 * of logs that were not read.
 */
#include "run/LogPositions.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "config/ConfigFile.h"
#include "host/Failure.h"
#include "run/FailureCause.h"
#include "run/RunWarning.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

constexpr std::uint64_t kPiece = PositionFile::kPiece;

// Compares only the two ends of the recorded part. With 4 KiB pieces and a length of 10000, these
// are bytes 0 to 4096 and 5904 to 10000; at a length of 1000 both pieces are the whole part. The
// log must hold at least mark.length bytes, which begin() checks first.
bool sameStart(ActivityLog& log, const LogMark& mark) {
  const std::uint64_t piece = std::min(kPiece, mark.length);
  return log.fingerprint(0, piece) == mark.head &&
         log.fingerprint(mark.length - piece, mark.length) == mark.tail;
}

}  // namespace

bool LogPositions::load(bool historyHolds) {
  std::optional<PositionFile::Contents> contents = PositionFile::read(files_, historyHolds);
  if (contents) loaded_ = std::move(*contents);
  // The plain positions count until settle() finds that the pending report is the one in place.
  settled_ = loaded_.logs;
  return contents.has_value();
}

void LogPositions::loadText(std::string_view text) {
  loaded_ = PositionFile::parse(text);
  settled_ = loaded_.logs;
}

std::string LogPositions::inForceText() const {
  PositionFile::Contents contents;
  contents.logs = settled_;
  return PositionFile::format(contents);
}

// The text that a commit() at this point would leave in the end, without pending lines.
std::string LogPositions::recordedText() const {
  PositionFile::Contents contents;
  contents.logs = recorded();
  return PositionFile::format(contents);
}

std::string LogPositions::unreadable(FileSystem& files, bool historyHolds) {
  try {
    // The contents are dropped; the read is made only to see whether it raises.
    PositionFile::read(files, historyHolds);
    return {};
  } catch (const Failure& failure) {
    return FailureCause::line(failure);
  }
}

std::unique_ptr<File> LogPositions::holdBoard(FileSystem& files) {
  std::optional<DosName> board;
  try {
    board = NameRules::canonical(ConfigFile::kName, files);
  } catch (const Failure&) {
    return nullptr;
  }
  // Outside the try, so a failure to open or to get the lock reaches the caller, while a name that
  // cannot be resolved gives null.
  return files.openHeld(*board);
}

void LogPositions::settle(const DosName& report) {
  if (!loaded_.pendingReport) return;
  // No match means the run ended before its report got in place, so the earlier positions stay in
  // force.
  if (PositionFile::matches(files_, report, *loaded_.pendingReport)) settled_ = loaded_.pendingLogs;
}

// Spellings that resolve to the same last DOS part share one key, and so one position.
std::string LogPositions::key(const std::string& name) {
  return NameRules::canonical(name, files_).parts.back();
}

LogPositions::Begin LogPositions::begin(ActivityLog& log, const std::string& name) {
  const std::string logKey = key(name);
  if (const auto again = read_.find(logKey); again != read_.end()) {
    // Bounded at the earlier end, so bytes that the host appended since the first reading are not
    // taken in the second.
    log.startAt({again->second.from, again->second.to, true});
    return {Start::Again, again->second.from};
  }
  Begin begin;
  const auto mark = std::find_if(settled_.begin(), settled_.end(),
                                 [&](const LogMark& m) { return m.log == logKey; });
  // The tests go from cheap to costly, and the length has to be tested before the fingerprints. A
  // log of exactly the recorded length passes as Continued and simply has nothing new.
  if (mark == settled_.end()) {
    begin.start = settled_.empty() ? Start::FirstTime : Start::New;
  } else if (log.size() < mark->length) {
    begin.start = Start::Shorter;
  } else if (!sameStart(log, *mark)) {
    begin.start = Start::Changed;
  } else {
    begin = {Start::Continued, mark->length};
  }
  log.startAt({begin.from, std::numeric_limits<std::uint64_t>::max(), true});
  return begin;
}

void LogPositions::end(ActivityLog& log, const std::string& name) {
  const std::string logKey = key(name);
  // A second reading adds nothing; otherwise the log would get two marks.
  if (read_.count(logKey) != 0) return;
  const ActivityLog::Counts& counts = log.counts();
  read_[logKey] = {counts.from, counts.to};
  const std::uint64_t piece = std::min(kPiece, counts.to);
  // The mark covers the file from byte 0, not just this run's share: a scan from 500 to 900
  // records length 900.
  marks_.push_back({logKey, counts.to, log.fingerprint(0, piece),
                    log.fingerprint(counts.to - piece, counts.to)});
}

std::vector<LogMark> LogPositions::recorded() const {
  // The logs this run read, then those it did not read, as they were.
  std::vector<LogMark> logs = marks_;
  // Keeps the place of a log that this run left out, so a later run can still continue it.
  for (const LogMark& mark : settled_) {
    if (read_.count(mark.log) == 0) logs.push_back(mark);
  }
  return logs;
}

std::string LogPositions::commit(ReportWriter& report, const DosName& reportName,
                                 const std::function<void()>& alongside) {
  const FileMark next{report.bytesWritten(), report.fingerprint()};
  PositionFile::Contents done;
  done.logs = recorded();
  // This case is taken first because an unchanged report would match the pending mark even before
  // the new one is put in place, so the mark could not tell the two apart.
  if (PositionFile::matches(files_, reportName, next)) {
    // The report in place has the new report's bytes already: whichever of the
    // two stands, the new positions hold.
    PositionFile::write(files_, done);
    report.commit();
    return putAlongside(alongside);
  }
  PositionFile::Contents pending;
  pending.logs = settled_;
  pending.pendingReport = next;
  pending.pendingLogs = done.logs;
  // Must come before the report is put in place. After a kill between the two, the old report does
  // not match the mark and the old positions hold; after a kill behind report.commit(), it matches
  // and settle() takes the pending ones.
  PositionFile::write(files_, pending);
  try {
    report.commit();
  } catch (const Failure&) {
    // The earlier report stands: the positions go back to what they were.
    try {
      PositionFile::Contents before;
      before.logs = settled_;
      PositionFile::write(files_, before);
    } catch (const Failure&) {
      // The pending line names a report that is not in place: it is dropped.
    }
    // Raises the report's failure, not one from restoring the positions.
    throw;
  }
  // Runs only once the report is in place, so its failure becomes a warning and the positions are
  // still written.
  std::string warning = putAlongside(alongside);
  try {
    PositionFile::write(files_, done);
  } catch (const Failure& failure) {
    return std::string(RunWarning::kPrefix) + failure.operation() + " failed (" + failure.reason() +
           "); the next incremental run takes the positions from its pending lines";
  }
  return warning;
}

std::string LogPositions::putAlongside(const std::function<void()>& alongside) {
  if (!alongside) return {};
  try {
    alongside();
  } catch (const Failure& failure) {
    return std::string(RunWarning::kPrefix) + failure.operation() + " failed (" + failure.reason() +
           "); the report is in place";
  }
  return {};
}

std::string LogPositions::told(const Begin& begin) {
  const std::string from = std::to_string(begin.from);
  switch (begin.start) {
    case Start::FirstTime:
      return "first time: read from its start";
    case Start::New:
      return "new since the last incremental run: read from its start";
    case Start::Continued:
      return "continued from byte " + from;
    case Start::Shorter:
      return "read from its start because it is shorter than the part read before";
    case Start::Changed:
      return "read from its start because it changed";
    case Start::Again:
      return "read again from byte " + from;
  }
  // Reached only by a value outside the enumerators, as each case above returns.
  return {};
}

}  // namespace quillbay
