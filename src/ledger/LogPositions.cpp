#include "ledger/LogPositions.h"

#include <algorithm>
#include <limits>

#include "host/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

constexpr std::uint64_t kPiece = PositionFile::kPiece;

bool sameStart(ActivityLog& log, const LogMark& mark) {
  const std::uint64_t piece = std::min(kPiece, mark.length);
  return log.fingerprint(0, piece) == mark.head &&
         log.fingerprint(mark.length - piece, mark.length) == mark.tail;
}

}  // namespace

std::string LogPositions::key(const std::string& name) {
  return NameRules::canonical(name, files_).parts.back();
}

LogPositions::Begin LogPositions::begin(ActivityLog& log, const std::string& name) {
  const std::string logKey = key(name);
  if (const auto again = read_.find(logKey); again != read_.end()) {
    log.startAt({again->second.from, again->second.to, true});
    return {Start::Again, again->second.from};
  }
  Begin begin;
  const auto mark = std::find_if(settled_.begin(), settled_.end(),
                                 [&](const LogMark& m) { return m.log == logKey; });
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
  if (read_.count(logKey) != 0) return;
  const ActivityLog::Counts& counts = log.counts();
  read_[logKey] = {counts.from, counts.to};
  const std::uint64_t piece = std::min(kPiece, counts.to);
  marks_.push_back({logKey, counts.to, log.fingerprint(0, piece),
                    log.fingerprint(counts.to - piece, counts.to)});
}

std::vector<LogMark> LogPositions::recorded() const {
  std::vector<LogMark> logs = marks_;
  for (const LogMark& mark : settled_) {
    if (read_.count(mark.log) == 0) logs.push_back(mark);
  }
  return logs;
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
  return {};
}

}  // namespace quillbay
