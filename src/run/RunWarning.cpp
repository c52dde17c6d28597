#include "run/RunWarning.h"

#include "host/Failure.h"
#include "report/ReportWriter.h"
#include "scan/LogWalk.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

const std::string kWarning(RunWarning::kPrefix);

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

std::string RunWarning::ignoredFields(const ConfigFile::Ignored& ignored) {
  if (ignored.count == 0) return {};
  std::string line = kWarning + std::string(ConfigFile::kName) + " has " +
                     std::to_string(ignored.count) + (ignored.count == 1 ? " field" : " fields") +
                     " after the " + std::to_string(LogWalk::kSlots) + "th, which " +
                     (ignored.count == 1 ? "is" : "are") + " ignored: ";
  for (std::size_t i = 0; i < ignored.first.size(); ++i) {
    if (i > 0) line += ", ";
    line += quoted(ignored.first[i]);
  }
  if (ignored.count > ignored.first.size()) {
    line += " and " + std::to_string(ignored.count - ignored.first.size()) + " more";
  }
  return line;
}

std::string RunWarning::blankEnd(FileSystem& files, std::string_view reportBase) {
  const std::size_t kept = reportBase.find_last_not_of(' ');
  const std::size_t blanks = reportBase.size() - (kept == std::string_view::npos ? 0 : kept + 1);
  if (blanks == 0) return {};
  try {
    NameRules::canonical(ReportWriter::fileName(reportBase), files, "create");
  } catch (const Failure&) {
    return {};
  }
  return kWarning + "the report base " + quoted(reportBase) + " in " +
         std::string(ConfigFile::kName) + " ends in " +
         (blanks == 1 ? std::string("a blank, which stays")
                      : std::to_string(blanks) + " blanks, which stay") +
         " in the report's name: " + quoted(ReportWriter::fileName(reportBase));
}

std::string RunWarning::atSign(std::string_view logName, std::string_view name) {
  return kWarning + std::string(logName) + " has a download named " + quoted(name) +
         "; the host may take its @ as the start of a display code, and the report keeps the "
         "name as it is";
}

std::string RunWarning::readAgain(const LogPositions::Begin& begin, const DosName& log) {
  const std::string dosName = log.text();
  std::string lost;
  if (begin.recorded && begin.found.where == LogRotation::Found::Where::Nowhere) {
    lost = "what its earlier file gained after byte " + std::to_string(*begin.recorded) +
           " could not be read, as no file in its directory whose name begins with " +
           log.parts.back() +
           " holds the part read before (see \"Rotating the logs\" in the README)";
  }
  switch (begin.start) {
    case LogPositions::Start::New:
      return kWarning + dosName +
             " is new since the last incremental run: read from its start again";
    case LogPositions::Start::Shorter:
    case LogPositions::Start::Changed: {
      const char* why = begin.start == LogPositions::Start::Shorter
                            ? " is shorter than the part read before"
                            : " changed in the part read before";
      // Found where the rotation put it, the part is read there, and the log
      // is read from its start as a new one.
      if (begin.recorded && lost.empty()) return {};
      return kWarning + dosName + why + ": read from its start again" +
             (lost.empty() ? "" : "; " + lost);
    }
    case LogPositions::Start::Missing:
      return kWarning + dosName + " is missing: the run goes on as if it were empty" +
             (lost.empty() ? "" : "; " + lost);
    case LogPositions::Start::FirstTime:
    case LogPositions::Start::Continued:
    case LogPositions::Start::Again:
      break;
  }
  // A file known by its identity goes on under another log's name; the log's
  // own part may still be lost.
  return lost.empty() ? std::string() : kWarning + dosName + ": " + lost;
}

}  // namespace quillbay
