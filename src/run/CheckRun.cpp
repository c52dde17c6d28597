#include "run/CheckRun.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>

#include "config/ConfigFile.h"
#include "history/HistoryNights.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "ledger/PositionFile.h"
#include "report/ReportWriter.h"
#include "run/BoardHistory.h"
#include "run/ErrorLog.h"
#include "run/FailureCause.h"
#include "run/RunSequence.h"

namespace quillbay {

namespace {

// Just 1 takes the singular: 0 gives "0 downloads".
std::string counted(std::uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// How the temporaries that the host writes beside a file begin.
constexpr std::string_view kTemporary = ".quillbay-";

}  // namespace

CheckRun::CheckRun(FileSystem& files, BoardDirectory& board, Clock& clock, StopFlag& stop,
                   std::ostream& out, std::ostream& errors)
    : files_(files),
      board_(board),
      stop_(stop),
      out_(out),
      errors_(errors),
      ledger_(files, board),
      clockText_(clock),
      context_(silent_, silent_, silent_),
      script_(files, ledger_, stop, clockText_, context_, *this,
              [this](const std::string& line) { warn(line); }),
      item_(ConfigFile::kName) {}

int CheckRun::run() {
  bool startupFailed = false;
  try {
    script_.play();
  } catch (const Interrupted& interrupted) {
    script_.closeQuietly();
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    script_.noteOpenLog();
    script_.warnAboutLineEnds();
    if (context_.RunPhase == RunPhase::Startup) {
      // A damaged QUILLBAY.POS stops a run before it reads anything.
      warn(FailureCause::line(failure));
      startupFailed = true;
    } else {
      problem(item_, failure);
    }
  }
  script_.closeQuietly();
  // The warnings about names that a run gives at its end, whatever the ending.
  const std::optional<RunStats> foreseen = std::move(foreseen_);
  foreseen_.reset();
  script_.finishNames();
  foreseen_ = foreseen;
  if (startupFailed) {
    foreseenStatus_ = RunSequence::kUnrouted;
    return 1;
  }
  if (foreseen_) {
    const std::string message = ErrorLog::messageFor(failedPhase_, failedExtension_);
    tell(errorLogRefused_ ? "a run would fail and could not record in QUILLBAY.ERR: " + message
                          : "a run would fail and record in QUILLBAY.ERR: " + message);
    foreseenStatus_ = errorLogRefused_ ? RunSequence::kUnrouted : RunSequence::kRouted;
  } else {
    // A predecessor is read in its log's slot, not as a log of its own.
    const RunStats& done = script_.stats();
    const auto logs = std::count_if(done.logs.begin(), done.logs.end(),
                                    [](const RunStats::Log& l) { return !l.predecessor; });
    tell("a run would finish: " + counted(done.downloads, "download") + " in " +
         counted(static_cast<std::uint64_t>(logs), "log"));
    foreseenStatus_ = RunSequence::kFinished;
  }
  return problems_ ? 1 : 0;
}

void CheckRun::openHistory() {
  const auto file = HistoryFile::openForReading(BoardHistory::path(files_), &stop_);
  const std::string named = "history: " + both(std::string(HistoryFile::kName));
  if (!file) {
    tell(named + ", not there yet: a run would create it");
    return;
  }
  const std::optional<HistoryNights::Last> last = HistoryNights(*file).lastNight();
  tell(named + ", readable, " + (last ? "a run would add its night" : "no night yet"));
  script_.takePositionsOf(last);
}

void CheckRun::titleScreen() {
  if (!account_.empty()) tell("a run would work as " + account_);
  tryErrorLog();
}

void CheckRun::configRead() {
  tell(item_ + ": " + both(item_));
  item_ = "report";
}

void CheckRun::openReport(ReportWriter& report, const std::string& base,
                          const std::vector<const BoardFile*>& inputs) {
  try {
    tryReport(base, inputs);
  } catch (const Failure& failure) {
    problem(item_, failure);
  }
  // The names go to their warnings and to a report written into nothing: the
  // log's counts and the report's size are all the check tells of them.
  report.openCounting(base);
}

void CheckRun::tryReport(const std::string& base, const std::vector<const BoardFile*>& inputs) {
  const BoardFile& report = script_.board().file(ReportWriter::fileName(base), "create");
  const DosName& dos = report.name();
  if (report.found == BoardFile::Found::Unplaced)
    throw Failure("create " + dos.text(), *report.failure);
  const std::string& hostPath = report.hostPath;
  ReportWriter::checkReplaceable(files_, base, inputs);
  // Reading the report tells whether it is there; a run's create would fail on
  // what the read finds besides a missing file (a directory, a device).
  std::string fate = "created by a run";
  try {
    files_.openRead(dos)->close();
    fate = "replaced by a run";
  } catch (const Failure& failure) {
    if (failure.code() != ENOENT) throw Failure("create " + dos.text(), failure);
  }
  nameLeftovers(dos);
  // The run's own first and last steps, undone: its replacement is made in the
  // report's directory, given the earlier report's attributes, and thrown away
  // without taking the name.
  files_.createReplacement(dos)->rehearse();
  tell("report: " + dos.text() + " (" + hostPath + "), " + fate);
}

void CheckRun::tryErrorLog() {
  const std::string item(ErrorLog::kName);
  try {
    const DosName& dos = script_.board().file(item).name();
    try {
      files_.openRead(dos)->close();
    } catch (const Failure& failure) {
      if (failure.code() != ENOENT) throw;
      // A route would create it: a temporary made beside it, and thrown away,
      // stands for it.
      files_.createReplacement(dos)->close();
      return;
    }
    files_.openReadWrite(dos)->close();
  } catch (const Failure& failure) {
    problem(item, failure, false);
    tell("a run could not record a failure in " + item);
    errorLogRefused_ = true;
  }
}

void CheckRun::predecessorRead(const LogWalk::Slot& slot, const DosName& file,
                               const ActivityLog::Counts& counts) {
  tell("log " + std::to_string(slot.position) + ": predecessor " + both(file) + ": " +
       counted(counts.bytes, "byte") + ", continued from byte " + std::to_string(counts.from) +
       ", " + counted(counts.lines, "line") + ", " + counted(counts.downloads, "download"));
}

void CheckRun::logRead(const LogWalk::Slot& slot, const ActivityLog::Counts* counts,
                       const std::string& begin) {
  const std::string item = "log " + std::to_string(slot.position);
  const std::string start = begin.empty() ? "" : ", " + begin;
  if (counts == nullptr) {
    tell(item + ": " + both(slot.name) + start);
    return;
  }
  // The downloads a run lists, and with exclusions those it leaves out.
  const RunStats& stats = script_.stats();
  const RunStats::Log& figures = stats.logs.back();
  std::string line = item + ": " + both(slot.name) + ": " + counted(counts->bytes, "byte") + start +
                     ", " + counted(counts->lines, "line") + ", " +
                     counted(figures.downloads, "download");
  if (stats.excluding) line += ", " + std::to_string(figures.excluded) + " excluded";
  // An incremental run holds back a last line that nothing ended yet.
  if (script_.positions() != nullptr && counts->to < counts->bytes) {
    line +=
        ", " + counted(counts->bytes - counts->to, "byte") + " of an unended last line held back";
  }
  tell(line);
}

void CheckRun::logFailed(const LogWalk::Slot& slot) {
  script_.noteOpenLog();
  script_.warnAboutLineEnds();
  script_.closeLogs();
  try {
    throw;
  } catch (const std::exception& failure) {
    problem("log " + std::to_string(slot.position), failure);
  }
}

std::vector<std::string> CheckRun::commit() {
  tryCommit(script_.report());
  return {};
}

void CheckRun::tryCommit(ReportWriter& report) {
  if (script_.positions() != nullptr) {
    // The ledger replaces QUILLBAY.POS twice: a link or a read-only file there,
    // or a board directory it cannot write, fails the commit.
    try {
      const DosName& dos = script_.board().file(PositionFile::kName, "create").name();
      files_.checkReplaceable(dos);
      nameLeftovers(dos);
      files_.createReplacement(dos)->rehearse();
    } catch (const Failure& failure) {
      problem(std::string(PositionFile::kName), failure);
    }
  }
  // A report the host cannot place was listed when the report was tried.
  const BoardFile& file =
      script_.board().file(ReportWriter::fileName(context_.ReportBase), "create");
  if (file.found != BoardFile::Found::Placed) return;
  try {
    const DosName& dos = file.dos;
    const std::optional<std::uint64_t> free = board_.freeBytes(dos);
    const std::uint64_t bytes = report.bytesWritten();
    if (free && bytes > *free) {
      throw Failure("write " + dos.text(), counted(bytes, "byte") + " do not fit in the " +
                                               counted(*free, "byte") + " free on its file system");
    }
  } catch (const Failure& failure) {
    problem("report", failure);
  }
}

void CheckRun::nameLeftovers(const DosName& name) {
  DosName probe = name;
  probe.parts.back() = std::string(kTemporary);
  for (const DosName& leftover : files_.relatives(probe)) {
    const std::string path = files_.hostPath(leftover);
    if (std::find(leftoversNamed_.begin(), leftoversNamed_.end(), path) != leftoversNamed_.end()) {
      continue;
    }
    leftoversNamed_.push_back(path);
    tell(path + " is a temporary that a killed run left; a run removes it");
  }
}

void CheckRun::problem(const std::string& item, const std::exception& failure, bool endsTheRun) {
  tell(item + ": " + FailureCause::of(failure) +
       FailureCause::cutNote(failure, {ReportWriter::fileName(context_.ReportBase),
                                       ActivityLog::fileName(context_.CurrentExtension)}));
  problems_ = true;
  if (!endsTheRun || foreseen_) return;
  foreseen_ = script_.stats();
  failedPhase_ = context_.RunPhase;
  failedExtension_ = context_.CurrentExtension;
}

std::string CheckRun::both(const std::string& name) { return script_.board().file(name).told(); }

std::string CheckRun::both(const DosName& name) {
  return name.text() + " (" + files_.hostPath(name) + ")";
}

void CheckRun::tell(const std::string& line) { out_ << PrintableText::escape(line) << '\n'; }

void CheckRun::warn(const std::string& line) {
  // The run it foresees gives no warning after its failure.
  if (line.empty() || foreseen_) return;
  // The told lines so far go first, so that a warning stands after them.
  out_.flush();
  errors_ << PrintableText::escape(line) << '\n' << std::flush;
}

}  // namespace quillbay
