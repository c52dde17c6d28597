/*
 * Decides from settled_ where the scan of each log starts, and gathers in marks_ what the next run
 * will start from. setListed() comes first, since seek() searches listed_; then, per log, begin()
 * or missing(), readPredecessors() with the Begin it gave, and end() or endMissing(). read_ ties
 * these calls together: once a log is in it, later begins replay the same range and later ends
 * change nothing. recorded() joins marks_ with the settled marks of the logs not read.
 */
#include "ledger/LogPositions.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "host/Failure.h"
#include "scan/RecordedPart.h"
#include "textio/Fingerprint.h"

namespace quillbay {

void LogPositions::setListed(const std::vector<std::string>& names) {
  listed_.clear();
  for (const std::string& name : names) {
    // A name the rules refuse holds no file; its scan says why.
    const BoardFile& file = board_.file(name);
    if (file.found != BoardFile::Found::Refused) listed_.push_back(file.dos);
  }
}

std::string LogPositions::key(const std::string& name) {
  return board_.file(name).name().parts.back();
}

const LogMark* LogPositions::settledMark(const std::string& key, LogMark::Role role) const {
  const auto mark = std::find_if(settled_.begin(), settled_.end(),
                                 [&](const LogMark& m) { return m.log == key && m.role == role; });
  return mark == settled_.end() ? nullptr : &*mark;
}

LogPositions::Begin LogPositions::begin(ActivityLog& log, const std::string& name) {
  const DosName& dos = board_.file(name).name();
  const std::string& logKey = dos.parts.back();
  // A log read before gets the range of its first scan, not the file's present end. If that scan
  // ran from 4096 to 9000 and the log has since grown to 9500, this one stops at 9000 too.
  if (const auto again = read_.find(logKey); again != read_.end()) {
    log.startAt({again->second.from, again->second.to, true});
    return {Start::Again, again->second.from, logKey, {}, {}, {}};
  }
  Begin begin;
  begin.log = logKey;
  const LogMark* own = settledMark(logKey, LogMark::Role::Log);
  // The file recorded under the log's own name first: another line may carry
  // the same identity, one a removed file left to a new one.
  const LogMark* known =
      own != nullptr && own->file == log.identity() && RecordedPart::heldBy(log, *own)
          ? own
          : LogRotation::knownAs(log, settled_);
  if (known != nullptr) {
    begin = {Start::Continued, known->length, logKey, {}, {}, {}};
  } else if (own == nullptr) {
    begin.start = settled_.empty() ? Start::FirstTime : Start::New;
  } else if (RecordedPart::heldBy(log, *own)) {
    // A file it does not know, with the recorded bytes: a restored copy.
    known = own;
    begin = {Start::Continued, own->length, logKey, {}, {}, {}};
  } else {
    // With 5000 bytes recorded, a log of 1200 is Shorter; one of 5000 or more whose bytes differ
    // is Changed. Either way from stays 0.
    begin.start = log.size() < own->length ? Start::Shorter : Start::Changed;
  }
  // When known is own, the recorded part is still at the start of this file, or there is none
  // (both null), so nothing is searched for. Otherwise own's part has to be looked for elsewhere.
  seek(begin, dos, known == own ? nullptr : own);
  log.startAt({begin.from, std::numeric_limits<std::uint64_t>::max(), true});
  return begin;
}

bool LogPositions::knows(const std::string& name) {
  const std::string logKey = key(name);
  return read_.count(logKey) != 0 || settledMark(logKey, LogMark::Role::Log) != nullptr ||
         settledMark(logKey, LogMark::Role::Predecessor) != nullptr;
}

LogPositions::Begin LogPositions::missing(const std::string& name) {
  const DosName& dos = board_.file(name).name();
  const std::string& logKey = dos.parts.back();
  if (const auto again = read_.find(logKey); again != read_.end()) {
    return {Start::Again, again->second.from, logKey, {}, {}, {}};
  }
  Begin begin;
  begin.start = Start::Missing;
  begin.log = logKey;
  seek(begin, dos, settledMark(logKey, LogMark::Role::Log));
  return begin;
}

void LogPositions::seek(Begin& begin, const DosName& log, const LogMark* own) {
  const std::string& logKey = log.parts.back();
  // This does not depend on own: the followed file may have grown even when the log has no mark to
  // search for.
  if (const LogMark* followed = settledMark(logKey, LogMark::Role::Predecessor)) {
    if (std::optional<LogRotation::Predecessor> found = rotation_.follow(*followed, log)) {
      begin.before.push_back(std::move(*found));
    }
  }
  // An empty recorded part is at the start of every file.
  if (own == nullptr || own->length == 0) return;
  // A Begin without recorded is one whose part was not searched for; whereTold() relies on that.
  begin.recorded = own->length;
  begin.found = rotation_.find(*own, log, listed_);
  // AnotherLog means that the part stands in a listed log, which is read under its own name and
  // not as a predecessor.
  if (begin.found.where != LogRotation::Found::Where::Predecessor) return;
  // The predecessor followed is not read twice, should it hold both parts.
  if (!begin.before.empty() && begin.before.front().file.text() == begin.found.name) {
    begin.before.clear();
  }
  // It goes last because endPredecessor() keeps the last one recorded, so the next run follows the
  // file that the recorded part went to.
  begin.before.push_back(begin.found.predecessor);
}

void LogPositions::end(ActivityLog& log, const std::string& name) {
  const std::string logKey = key(name);
  // A second scan of the log covers the same bytes, so the first record stands and marks_ gets a
  // single Log mark per key.
  if (read_.count(logKey) != 0) return;
  const ActivityLog::Counts& counts = log.counts();
  read_[logKey] = {counts.from, counts.to};
  marks_.push_back(RecordedPart::of(log, logKey, LogMark::Role::Log));
}

void LogPositions::endPredecessor(ActivityLog& predecessor, const std::string& name) {
  const std::string logKey = key(name);
  LogMark mark = RecordedPart::of(predecessor, logKey, LogMark::Role::Predecessor);
  // Of two predecessors read for one log, the later replaces the earlier in place, since
  // PositionFile::parse() refuses a second predecessor line for the same log.
  const auto earlier = std::find_if(marks_.begin(), marks_.end(), [&](const LogMark& m) {
    return m.log == logKey && m.role == LogMark::Role::Predecessor;
  });
  if (earlier != marks_.end()) {
    *earlier = std::move(mark);
  } else {
    marks_.push_back(std::move(mark));
  }
}

void LogPositions::endMissing(const std::string& name) {
  const std::string logKey = key(name);
  if (read_.count(logKey) != 0) return;
  // The empty range makes a later begin() scan nothing, even if the log has appeared in the
  // meantime.
  read_[logKey] = {0, 0};
  // The fingerprint of no bytes serves as both head and tail of a part of length 0.
  const std::uint64_t nothing = Fingerprint().value();
  marks_.push_back({logKey, 0, nothing, nothing, std::nullopt, LogMark::Role::Log});
}

void LogPositions::readPredecessors(
    const Begin& begin, ActivityLog& reader, const std::string& name,
    const std::function<void(ActivityLog&, const DosName&)>& scanned) {
  for (const LogRotation::Predecessor& predecessor : begin.before) {
    reader.open(predecessor.file, predecessor.file.parts.back(),
                {predecessor.from, std::numeric_limits<std::uint64_t>::max(), true});
    reader.scan();
    // The mark is taken while reader is still open, and under the log's name, not the
    // predecessor's.
    endPredecessor(reader, name);
    scanned(reader, predecessor.file);
    reader.close();
  }
}

std::vector<LogMark> LogPositions::recorded() const {
  // The logs this run read, then those it did not read, as they were, as many
  // as QUILLBAY.POS holds.
  std::vector<LogMark> logs = marks_;
  for (const LogMark& mark : settled_) {
    if (logs.size() == PositionFile::kMostLines) break;
    // For a log that was read, the settled marks of both roles are left out, so a predecessor mark
    // lasts only if endPredecessor() recorded it again.
    if (read_.count(mark.log) == 0) logs.push_back(mark);
  }
  return logs;
}

namespace {

// Where the recorded part went, for the check: empty when it was not looked for.
std::string whereTold(const LogPositions::Begin& begin) {
  if (!begin.recorded) return {};
  switch (begin.found.where) {
    case LogRotation::Found::Where::AnotherLog:
    case LogRotation::Found::Where::Predecessor:
      return " (its earlier file is now " + begin.found.name + ")";
    case LogRotation::Found::Where::Nowhere:
      break;
  }
  return " (what its earlier file gained after byte " + std::to_string(*begin.recorded) +
         " cannot be read)";
}

}  // namespace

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
      return "read from its start because it is shorter than the part read before" +
             whereTold(begin);
    case Start::Changed:
      return "read from its start because it changed" + whereTold(begin);
    case Start::Missing:
      return "missing: read as empty" + whereTold(begin);
    case Start::Again:
      return "read again from byte " + from;
  }
  // Reached only by a value outside the enumerators, as each of them returns above.
  return {};
}

}  // namespace quillbay
