#include "run/CheckRun.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "config/ConfigFile.h"
#include "history/HistoryNights.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "report/ReportWriter.h"
#include "run/ErrorLog.h"
#include "run/FailureCause.h"
#include "run/NightHistory.h"
#include "run/RunContext.h"
#include "run/RunDownloads.h"
#include "run/RunWarning.h"
#include "run/SilentProgress.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

std::string counted(std::uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

int CheckRun::run() {
  try {
    if (incremental_) {
      // A damaged QUILLBAY.POS stops a run before it reads anything.
      try {
        ledger_.open(Ledger::Use::Look,
                     [this] { return history_ && NightHistory::holdsNights(files_); });
        if (history_) checkHistory();
      } catch (const Failure& failure) {
        warn(FailureCause::line(failure));
        return 2;
      }
    }
    if (!tryErrorLog()) return 1;
    steps();
    return 0;
  } catch (const Interrupted& interrupted) {
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    tell(item_ + ": " + FailureCause::of(failure) +
         FailureCause::cutNote(failure, {reportName_, ActivityLog::fileName(currentExtension_)}));
    tell("a run would fail and record in QUILLBAY.ERR: " +
         ErrorLog::messageFor(phase_, currentExtension_));
    return 1;
  }
}

void CheckRun::setRequest(const RankRequest& request) {
  request_ = &request;
  stats_.excluding = !request.exclusions.empty();
}

void CheckRun::checkHistory() {
  const auto file = HistoryFile::openForReading(BoardHistory::path(files_), &stop_);
  const std::string named = "history: " + both(std::string(HistoryFile::kName));
  if (!file) {
    tell(named + ", not there yet: a run would create it");
    return;
  }
  const std::optional<std::string> last = HistoryNights(*file).lastPositions();
  tell(named + ", readable, " + (last ? "a run would add its night" : "no night yet"));
  if (!ledger_.foundPositions() && last) {
    ledger_.takePositions(*last);
    warn(std::string(RunWarning::kPrefix) + std::string(NightHistory::kPositionsFromHistory));
  }
}

void CheckRun::steps() {
  if (!account_.empty()) tell("a run would work as " + account_);
  ConfigFile config(files_, stop_);
  SilentProgress silent;
  item_ = std::string(ConfigFile::kName);
  phase_ = RunPhase::ConfigOpen;
  config.open();
  std::string reportBase;
  std::array<std::string, LogWalk::kSlots> extensions;
  try {
    phase_ = RunPhase::ConfigPath;
    reportBase = config.readReportBase();
    warn(RunWarning::blankEnd(files_, reportBase));
    phase_ = RunPhase::ExtensionsAndFirstLog;
    config.readExtensions(extensions, silent);
    warn(RunWarning::ignoredFields(files_, config.readIgnoredFields()));
    config.close();
  } catch (const Failure&) {
    warnAboutLineEnds(config.lfWithoutCr(), ConfigFile::kName);
    throw;
  }
  warnAboutLineEnds(config.lfWithoutCr(), ConfigFile::kName);
  tell(item_ + ": " + both(item_));

  const LogWalk walk(extensions);
  currentExtension_ = walk.slots().front().extension;
  checkReport(reportBase, walk);
  if (incremental_) {
    reportOutput_ = std::make_unique<ReplacedOutput>(
        "report", unwritten_, NameRules::canonical(reportName_, files_, "create"), files_,
        ledger_.board());
    ledger_.add(*reportOutput_);
    ledger_.settle();
    positions_ = &ledger_.positions();
  }

  // The names go to their warnings and, with a clock, to a report written
  // into nothing: the log's counts are all the check tells of them.
  std::unique_ptr<ClockText> clockText;
  std::unique_ptr<ReportWriter> report;
  std::string time12;
  if (clock_ != nullptr) {
    clockText = std::make_unique<ClockText>(*clock_);
    time12 = clockText->time12();
    report = std::make_unique<ReportWriter>(files_, *clockText, silent);
    report->openCounting(reportBase);
  }
  std::uint64_t total = 0;
  RunDownloads downloads(report.get(), total, [this](const std::string& line) { warn(line); });
  if (request_ != nullptr) downloads.exclude(request_->exclusions);
  ActivityLog log(files_, stop_, silent, downloads.sink());
  ActivityLog predecessor(files_, stop_, silent, downloads.sink());
  if (positions_) positions_->setListed(walk.listedNames());
  try {
    for (const LogWalk::Slot& slot : walk.slots()) {
      downloads.setLog(RunWarning::fileNamed(files_, slot.name));
      checkLog(log, predecessor, slot, downloads);
    }
  } catch (const std::exception&) {
    downloads.finish();
    throw;
  }
  downloads.finish();
  if (report) {
    report->finish(total, time12);
    stats_.reportBytes = report->bytesWritten();
    report->close();
  }
  // A predecessor is read in its log's slot, not as a log of its own.
  const auto logs = std::count_if(stats_.logs.begin(), stats_.logs.end(),
                                  [](const RunStats::Log& l) { return !l.predecessor; });
  tell("a run would finish: " + counted(stats_.downloads, "download") + " in " +
       counted(static_cast<std::uint64_t>(logs), "log"));
}

void CheckRun::checkReport(const std::string& reportBase, const LogWalk& walk) {
  reportName_ = ReportWriter::fileName(reportBase);
  item_ = "report";
  const DosName dos = NameRules::canonical(reportName_, files_, "create");
  std::string hostPath;
  try {
    hostPath = files_.hostPath(dos);
  } catch (const Failure& failure) {
    throw Failure("create " + dos.text(), failure);
  }
  ReportWriter::checkReplaceable(files_, reportBase, RunContext::inputs(walk));
  // Reading the report tells whether it is there; a run's create would fail on
  // what the read finds besides a missing file (a directory, a device).
  std::string fate = "created by a run";
  try {
    files_.openRead(dos)->close();
    fate = "replaced by a run";
  } catch (const Failure& failure) {
    if (failure.code() != ENOENT) throw Failure("create " + dos.text(), failure);
  }
  stats_.reportDosName = dos.text();
  stats_.reportPath = hostPath;
  // The run's own first step, undone: its replacement is made in the report's
  // directory and thrown away unwritten.
  files_.createReplacement(dos)->close();
  tell("report: " + dos.text() + " (" + hostPath + "), " + fate);
}

bool CheckRun::tryErrorLog() {
  item_ = std::string(ErrorLog::kName);
  try {
    const DosName dos = NameRules::canonical(item_, files_);
    try {
      files_.openRead(dos)->close();
    } catch (const Failure& failure) {
      if (failure.code() != ENOENT) throw;
      // A route would create it: a temporary made beside it, and thrown away,
      // stands for it.
      files_.createReplacement(dos)->close();
      return true;
    }
    files_.openReadWrite(dos)->close();
    return true;
  } catch (const Failure& failure) {
    tell(item_ + ": " + FailureCause::of(failure));
    tell("a run could not record a failure in " + item_);
    return false;
  }
}

void CheckRun::checkLog(ActivityLog& log, ActivityLog& predecessor, const LogWalk::Slot& slot,
                        RunDownloads& downloads) {
  item_ = "log " + std::to_string(slot.position);
  currentExtension_ = slot.extension;
  bool there = true;
  try {
    log.open(slot.extension);
  } catch (const Failure& failure) {
    if (!positions_ || failure.code() != ENOENT || !positions_->knows(slot.name)) throw;
    there = false;
  }
  phase_ = RunPhase::LogScan;
  std::string start;
  try {
    if (positions_) {
      const LogPositions::Begin begin =
          there ? positions_->begin(log, slot.name) : positions_->missing(slot.name);
      warn(RunWarning::readAgain(begin, RunWarning::fileNamed(files_, slot.name)));
      start = ", " + LogPositions::told(begin);
      positions_->readPredecessors(
          begin, predecessor, slot.name, [&](ActivityLog& scanned, const DosName& file) {
            stats_.addPredecessor(files_, slot.extension, file, scanned.counts(),
                                  downloads.takeExcluded());
            const ActivityLog::Counts& counts = scanned.counts();
            tell(item_ + ": predecessor " + file.text() + " (" + files_.hostPath(file) +
                 "): " + counted(counts.bytes, "byte") + ", continued from byte " +
                 std::to_string(counts.from) + ", " + counted(counts.lines, "line") + ", " +
                 counted(counts.downloads, "download"));
          });
    }
    if (!there) {
      positions_->endMissing(slot.name);
      stats_.addLog(files_, slot.extension, slot.name, ActivityLog::Counts{});
      tell(item_ + ": " + both(slot.name) + start);
      return;
    }
    log.scan();
    if (positions_) positions_->end(log, slot.name);
    stats_.addLog(files_, slot.extension, slot.name, log.counts(), downloads.takeExcluded());
    log.close();
  } catch (const Failure&) {
    warnAboutLineEnds(log.lfWithoutCr(), slot.name);
    predecessor.close();
    log.close();
    throw;
  }
  warnAboutLineEnds(log.lfWithoutCr(), slot.name);
  const ActivityLog::Counts& counts = log.counts();
  const RunStats::Log& figures = stats_.logs.back();
  tell(item_ + ": " + both(slot.name) + ": " + counted(counts.bytes, "byte") + start + ", " +
       counted(counts.lines, "line") + ", " + counted(figures.downloads, "download") +
       (stats_.excluding ? ", " + std::to_string(figures.excluded) + " excluded" : ""));
}

std::string CheckRun::both(const std::string& name) {
  const DosName dos = NameRules::canonical(name, files_);
  return dos.text() + " (" + files_.hostPath(dos) + ")";
}

void CheckRun::tell(const std::string& line) { out_ << PrintableText::escape(line) << '\n'; }

void CheckRun::warnAboutLineEnds(bool lfWithoutCr, std::string_view name) {
  if (lfWithoutCr) warn(lineEnds_.once(name));
}

void CheckRun::warn(const std::string& line) {
  if (line.empty()) return;
  // The told lines so far go first, so that a warning stands after them.
  out_.flush();
  errors_ << PrintableText::escape(line) << '\n' << std::flush;
}

}  // namespace quillbay
