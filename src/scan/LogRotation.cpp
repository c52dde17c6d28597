/*
 * Tests candidates one at a time for a mark's recorded part and takes the first that passes:
 * find() and follow() open files by name through holds(), while knownAs() turns the question round
 * and tries many marks on one open log.
 */
#include "scan/LogRotation.h"

#include "host/Failure.h"
#include "scan/RecordedPart.h"

namespace quillbay {

const LogMark* LogRotation::knownAs(ActivityLog& log, const std::vector<LogMark>& marks) {
  const FileIdentity file = log.identity();
  for (const LogMark& mark : marks) {
    if (mark.role == LogMark::Role::Log && mark.file == file && RecordedPart::heldBy(log, mark)) {
      return &mark;
    }
  }
  return nullptr;
}

LogRotation::Found LogRotation::find(const LogMark& mark, const DosName& logName,
                                     const std::vector<DosName>& listed) {
  Found found;
  if (mark.file) {
    for (const DosName& other : listed) {
      if (other.text() == logName.text() || !holds(other, mark, Match::Identity)) continue;
      found.where = Found::Where::AnotherLog;
      found.name = other.text();
      return found;
    }
  }
  const std::vector<DosName> relatives = files_.relatives(logName);
  // Every relative is tried by identity before any is tried by part alone, so a renamed log wins
  // over a copy listed ahead of it.
  for (const Match match : {Match::Identity, Match::Part}) {
    if (match == Match::Identity && !mark.file) continue;
    for (const DosName& relative : relatives) {
      if (!holds(relative, mark, match)) continue;
      found.where = Found::Where::Predecessor;
      found.name = relative.parts.back();
      // A mark of length 5000 gives from = 5000, the first byte after the recorded part.
      found.predecessor = {relative, mark.length};
      return found;
    }
  }
  return found;
}

std::optional<LogRotation::Predecessor> LogRotation::follow(const LogMark& mark,
                                                            const DosName& logName) {
  for (const DosName& relative : files_.relatives(logName)) {
    if (holds(relative, mark, Match::Identity)) return Predecessor{relative, mark.length};
  }
  return std::nullopt;
}

bool LogRotation::holds(const DosName& name, const LogMark& mark, Match match) {
  std::unique_ptr<File> file;
  try {
    file = files_.openRead(name);
    // A mark without an identity equals no file here, so follow() finds nothing for it.
    const bool held = (match == Match::Part || file->identity() == mark.file) &&
                      RecordedPart::heldBy(*file, mark);
    file->close();
    return held;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace quillbay
