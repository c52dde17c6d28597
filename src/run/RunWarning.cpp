/*
 * Builds the warning lines as plain strings and prints nothing itself. An empty string means there
 * is nothing to warn about, and RunScript::warn drops it. Text taken from the board's files is
 * shortened piece by piece as it is put in, and the assembled line is then cut to the line limit.
 */
#include "run/RunWarning.h"

#include "host/Failure.h"
#include "report/ReportWriter.h"
#include "run/FailureCause.h"
#include "scan/LogWalk.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

// A string made from the view, so that + can join it to the other pieces.
const std::string kWarning(RunWarning::kPrefix);

// text escaped, cut as a cause's names are, in quotes.
std::string quoted(std::string_view text) { return "\"" + FailureCause::shortened(text) + "\""; }

// A whole warning line, escaped and cut.
std::string cutLine(const std::string& text) {
  return FailureCause::shortened(text, FailureCause::kLineLimit);
}

}  // namespace

std::string RunWarning::ignoredFields(const BoardFile& config, const ConfigFile::Ignored& ignored) {
  if (ignored.count == 0) return {};
  std::string line = kWarning + config.told() + " has " + std::to_string(ignored.count) +
                     (ignored.count == 1 ? " field" : " fields") + " after the " +
                     std::to_string(LogWalk::kSlots) + "th, which " +
                     (ignored.count == 1 ? "is" : "are") + " ignored: ";
  for (std::size_t i = 0; i < ignored.first.size(); ++i) {
    if (i > 0) line += ", ";
    line += quoted(ignored.first[i]);
  }
  // ignored.first may hold fewer names than count; with 12 ignored fields and 5 names kept, the
  // line ends in "and 7 more".
  if (ignored.count > ignored.first.size()) {
    line += " and " + std::to_string(ignored.count - ignored.first.size()) + " more";
  }
  return cutLine(line);
}

std::string RunWarning::blankEnd(const BoardFile& config, const BoardFile& report,
                                 std::string_view reportBase) {
  const std::size_t kept = reportBase.find_last_not_of(' ');
  // For "NIGHT  " the last non-blank is at index 4, so 7 - 5 gives 2 blanks. A base of blanks
  // alone finds none and counts its whole length; an empty base counts 0 and gives no warning.
  const std::size_t blanks = reportBase.size() - (kept == std::string_view::npos ? 0 : kept + 1);
  if (blanks == 0) return {};
  if (report.found == BoardFile::Found::Refused) return {};
  return cutLine(kWarning + "the report base " + quoted(reportBase) + " in " + config.told() +
                 " ends in " +
                 (blanks == 1 ? std::string("a blank, which stays")
                              : std::to_string(blanks) + " blanks, which stay") +
                 " in the report's name: " + quoted(ReportWriter::fileName(reportBase)));
}

std::string RunWarning::name(NameWarnings::Kind kind, std::string_view log, std::string_view name) {
  const char* why = kind == NameWarnings::Kind::AtSign
                        ? "the host may take its @ as the start of a display code"
                        : "a terminal that shows the report may act on its control bytes";
  // The log's text carries both a DOS name and a host path, so it gets twice the limit of a single
  // name.
  return cutLine(kWarning + FailureCause::shortened(log, 2 * FailureCause::kNameLimit) +
                 " has a download named " + quoted(name) + "; " + why +
                 ", and the report keeps the name as it is");
}

// This line holds only fixed words and numbers, nothing from the board's files, so it needs no
// escaping or cutting. It is made for any count, 0 included.
std::string RunWarning::namesLeftOut(NameWarnings::Kind kind, std::uint64_t count) {
  const char* what = kind == NameWarnings::Kind::AtSign ? "an @" : "a control byte";
  return kWarning + std::to_string(count) + " more " + (count == 1 ? "download" : "downloads") +
         " with " + what + " in the name not warned about (the first " +
         std::to_string(NameWarnings::kShown) + " names are)";
}

std::string RunWarning::readAgain(const LogPositions::Begin& begin, std::string_view named) {
  std::string lost;
  // Filled before the switch because several outcomes below append it. Both conditions matter:
  // without a recorded position there is no earlier part to lose, and a part found elsewhere can
  // still be read. A position of 4096 reads "after byte 4096".
  if (begin.recorded && begin.found.where == LogRotation::Found::Where::Nowhere) {
    lost = "what its earlier file gained after byte " + std::to_string(*begin.recorded) +
           " could not be read, as no file in its directory whose name begins with " + begin.log +
           " holds the part read before (see \"Rotating the logs\" in the README)";
  }
  switch (begin.start) {
    case LogPositions::Start::New:
      return cutLine(kWarning + std::string(named) +
                     " is new since the last incremental run: read from its start again");
    case LogPositions::Start::Shorter:
    // Three outcomes: a recorded part that was found gives no line, one found nowhere gives the
    // reason followed by the loss, and a log without a recorded position gives the reason alone.
    case LogPositions::Start::Changed: {
      const char* why = begin.start == LogPositions::Start::Shorter
                            ? " is shorter than the part read before"
                            : " changed in the part read before";
      // Found where the rotation put it, the part is read there, and the log
      // is read from its start as a new one.
      if (begin.recorded && lost.empty()) return {};
      return cutLine(kWarning + std::string(named) + why + ": read from its start again" +
                     (lost.empty() ? "" : "; " + lost));
    }
    case LogPositions::Start::Missing:
      return cutLine(kWarning + std::string(named) +
                     " is missing: the run goes on as if it were empty" +
                     (lost.empty() ? "" : "; " + lost));
    // These starts need no warning of their own, but they leave the switch rather than return, so
    // that a lost part is still reported below.
    case LogPositions::Start::FirstTime:
    case LogPositions::Start::Continued:
    case LogPositions::Start::Again:
      break;
  }
  // A file known by its identity goes on under another log's name; the log's
  // own part may still be lost.
  return lost.empty() ? std::string() : cutLine(kWarning + std::string(named) + ": " + lost);
}

}  // namespace quillbay
