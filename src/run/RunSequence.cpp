#include "run/RunSequence.h"

#include <cerrno>

#include "console/FarewellBox.h"
#include "console/StatusWindow.h"
#include "console/TitleWindow.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "run/FailureCause.h"
#include "run/RunWarning.h"
#include "textio/NameRules.h"

namespace quillbay {

namespace {

template <typename Step>
void ignoringFailure(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

RunSequence::RunSequence(FileSystem& files, Ledger& ledger, Clock& clock, StopFlag& stop,
                         Screen& screen, std::ostream& errors)
    : files_(files),
      stop_(stop),
      screen_(screen),
      errors_(errors),
      clockText_(clock),
      context_(screen),
      config_(files, stop),
      report_(files, clockText_, context_.reportLine),
      downloads_(&report_, context_.DownloadTotal, [this](const std::string& line) { say(line); }),
      log_(files, stop, context_.logLine, downloads_.sink()),
      predecessor_(files, stop, context_.logLine, downloads_.sink()),
      errorLog_(files, clockText_, screen),
      lineEnds_(files),
      ledger_(ledger) {}

void RunSequence::setIncremental(bool incremental, bool history) {
  incremental_ = incremental;
  history_.reset();
  if (incremental && history) {
    history_ = std::make_unique<NightHistory>(files_, stop_, ledger_);
    downloads_.addEveryName(*history_);
  }
}

void RunSequence::setRequest(const RankRequest& request) {
  request_ = &request;
  downloads_.exclude(request.exclusions);
  stats_.excluding = !request.exclusions.empty();
}

int RunSequence::run() {
  const int status = runSteps();
  downloads_.finish();
  return status;
}

int RunSequence::runSteps() {
  try {
    steps();
    return kFinished;
  } catch (const Interrupted& interrupted) {
    // The earlier report stays; no route, no error line.
    noteOpenLog();
    closeQuietly();
    ledger_.abandon();
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    noteOpenLog();
    const int status = routeFailure(failure);
    ledger_.abandon();
    return status;
  }
}

void RunSequence::noteOpenLog() {
  if (log_.isOpen() && !logNoted_) noteLog(ActivityLog::fileName(context_.CurrentExtension));
}

void RunSequence::noteLog(const std::string& name) {
  stats_.addLog(files_, context_.CurrentExtension, name, log_.counts(), downloads_.takeExcluded());
  logNoted_ = true;
}

int RunSequence::routeFailure(const std::exception& failure) {
  if (context_.RunPhase == RunPhase::Startup) {
    say(FailureCause::line(failure));
    closeQuietly();
    return kUnrouted;
  }
  const std::string message =
      ErrorLog::recordText(ErrorLog::messageFor(context_.RunPhase, context_.CurrentExtension));
  warnAboutLineEnds();
  // The new report goes first: on a full disk the space it held is what the
  // record needs.
  ignoringFailure([this] { report_.close(); });
  try {
    errorLog_.takeRoute(context_, [this] { closeOpenFiles(); });
    say(FailureCause::routed(
        failure, message,
        FailureCause::cutNote(failure, {ReportWriter::fileName(context_.ReportBase),
                                        ActivityLog::fileName(context_.CurrentExtension)})));
    return kRouted;
  } catch (const Interrupted& interrupted) {
    closeQuietly();
    return 128 + interrupted.signal();
  } catch (const std::exception& routeFailure) {
    say(FailureCause::unrecorded(routeFailure, message, failure));
    closeQuietly();
    return kUnrouted;
  }
}

void RunSequence::warnAboutLineEnds() {
  // QUILLBAY.DAT after it was read or failed, each log after its scan or its
  // failure; each file once.
  if (config_.lfWithoutCr()) warn(lineEnds_.once(ConfigFile::kName));
  if (log_.lfWithoutCr()) warn(lineEnds_.once(ActivityLog::fileName(context_.CurrentExtension)));
}

void RunSequence::warn(const std::string& line) {
  if (!line.empty()) say(line);
}

void RunSequence::say(const std::string& line) {
  // Names and extensions come from the board's files: no byte of theirs may
  // reach the terminal as a control byte, and each message stays one line.
  errors_ << PrintableText::escape(line) << '\n';
}

void RunSequence::steps() {
  // A damaged QUILLBAY.POS stops the run before anything is read or painted.
  if (incremental_ && !ledger_.incremental()) ledger_.open();
  // So does a damaged QUILLBAY.HIS.
  if (history_) openHistory();
  screen_.resetTo(11, 0);
  context_.Time12 = clockText_.time12();
  TitleWindow(screen_).draw();
  StatusWindow(screen_).draw();

  context_.RunPhase = RunPhase::ConfigOpen;
  config_.open();
  context_.configLine.show(ConfigFile::kName);
  context_.configLine.tick();

  context_.RunPhase = RunPhase::ConfigPath;
  context_.ReportBase = config_.readReportBase();
  warn(RunWarning::blankEnd(files_, context_.ReportBase));

  context_.RunPhase = RunPhase::ExtensionsAndFirstLog;
  config_.readExtensions(context_.ExtensionList, context_.configLine);
  warn(RunWarning::ignoredFields(files_, config_.readIgnoredFields()));
  context_.configLine.markDone();
  config_.close();
  warnAboutLineEnds();

  const LogWalk walk(context_.ExtensionList);
  context_.CurrentExtension = walk.slots().front().extension;
  context_.DownloadTotal = 0;
  report_.open(context_.ReportBase, RunContext::inputs(walk));
  const DosName reportName =
      NameRules::canonical(ReportWriter::fileName(context_.ReportBase), files_, "create");
  stats_.reportDosName = reportName.text();
  ignoringFailure([&] { stats_.reportPath = files_.hostPath(reportName); });
  reportOutput_ = std::make_unique<ReplacedOutput>("report", report_.file(), reportName, files_,
                                                   ledger_.board());
  ledger_.add(*reportOutput_);
  if (history_) addHistory(walk, reportName);
  ledger_.settle();
  if (ledger_.incremental()) positions_ = &ledger_.positions();
  if (history_) {
    history_->resolve();
    history_->begin(report_.headerReading());
  }
  scanLogs(walk);

  report_.finish(context_.DownloadTotal, context_.Time12);
  context_.reportLine.markDone();
  // Only a finished report replaces the earlier one; every other ending throws
  // the new one away.
  for (const std::string& warning : ledger_.commit())
    warn(std::string(RunWarning::kPrefix) + warning);
  stats_.reportBytes = report_.bytesWritten();
  closeOpenFiles();

  // A key typed at the terminal ends the holds and skips the farewell.
  if (screen_.hold(3)) FarewellBox(screen_).show();
}

void RunSequence::openHistory() {
  history_->open();
  if (ledger_.foundPositions()) return;
  const std::optional<std::string> last = history_->lastPositions();
  if (!last) return;
  ledger_.takePositions(*last);
  warn(std::string(RunWarning::kPrefix) + std::string(NightHistory::kPositionsFromHistory));
}

void RunSequence::addHistory(const LogWalk& walk, const DosName& reportName) {
  ledger_.add(*history_);
  if (request_ == nullptr || request_->bulletin.empty()) return;
  const DosName place =
      NameRules::canonical(BulletinWriter::fileName(request_->bulletin), files_, "create");
  if (place.text() == reportName.text()) {
    throw Failure("create " + place.text(), "it is the report's name", files_.hostPath(place));
  }
  ReportWriter::checkReplaceable(files_, request_->bulletin, RunContext::inputs(walk));
  bulletin_ =
      std::make_unique<BulletinOutput>(*request_, *history_, place, files_, ledger_.board());
  ledger_.add(*bulletin_);
}

void RunSequence::scanLogs(const LogWalk& walk) {
  if (positions_) positions_->setListed(walk.listedNames());
  // After the last slot the run closes the report as after any last log.
  for (const LogWalk::Slot& slot : walk.slots()) {
    context_.CurrentExtension = slot.extension;
    const bool there = openLog(slot);
    logNoted_ = false;
    context_.RunPhase = RunPhase::LogScan;
    downloads_.setLog(RunWarning::fileNamed(files_, slot.name));
    if (history_) history_->setLog(NameRules::canonical(slot.name, files_).parts.back());
    if (positions_) {
      const LogPositions::Begin begin =
          there ? positions_->begin(log_, slot.name) : positions_->missing(slot.name);
      warn(RunWarning::readAgain(begin, RunWarning::fileNamed(files_, slot.name)));
      positions_->readPredecessors(
          begin, predecessor_, slot.name, [&](ActivityLog& scanned, const DosName& file) {
            report_.writeDueBlocks();
            stats_.addPredecessor(files_, slot.extension, file, scanned.counts(),
                                  downloads_.takeExcluded());
          });
    }
    if (!there) {
      // A log that an incremental run read before and that is missing now
      // is read as empty.
      positions_->endMissing(slot.name);
      stats_.addLog(files_, slot.extension, slot.name, ActivityLog::Counts{});
      continue;
    }
    log_.scan();
    if (positions_) positions_->end(log_, slot.name);
    report_.writeDueBlocks();
    noteLog(slot.name);
    warnAboutLineEnds();
    log_.close();
  }
}

bool RunSequence::openLog(const LogWalk::Slot& slot) {
  try {
    log_.open(slot.extension);
    return true;
  } catch (const Failure& failure) {
    if (!positions_ || failure.code() != ENOENT || !positions_->knows(slot.name)) throw;
    return false;
  }
}

void RunSequence::closeOpenFiles() {
  config_.close();
  predecessor_.close();
  log_.close();
  report_.close();
}

void RunSequence::closeQuietly() {
  // Every handle is released even when a close raises; the failure that brought
  // the run here is the one that counts.
  ignoringFailure([this] { config_.close(); });
  ignoringFailure([this] { predecessor_.close(); });
  ignoringFailure([this] { log_.close(); });
  ignoringFailure([this] { report_.close(); });
}

}  // namespace quillbay
