/*
 * Plays one run or check in a fixed order: configuration, report, logs, commit. The scanned names
 * flow from log_ and predecessor_ through downloads_ into the report and DownloadTotal, while
 * effects_ does or tries what differs between run and check. Outputs join the ledger before it
 * settles, and positions_ is set only after that, so the scan can rely on it. RunPhase is set
 * ahead of the step it covers, so that a failure finds the right route in force.
 */
#include "run/RunScript.h"

#include <cerrno>

#include "host/Failure.h"
#include "run/RunWarning.h"

namespace quillbay {

namespace {

// Swallows only what derives from std::exception; anything else still passes through.
template <typename Step>
void ignoringFailure(Step step) {
  try {
    step();
  } catch (const std::exception&) {
  }
}

}  // namespace

// log_ and predecessor_ share one sink, so names read from a predecessor count in the same
// DownloadTotal as the log's own.
RunScript::RunScript(FileSystem& files, Ledger& ledger, StopFlag& stop, ClockText& clockText,
                     RunContext& context, RunEffects& effects, Warn warn)
    : files_(files),
      stop_(stop),
      ledger_(ledger),
      clockText_(clockText),
      context_(context),
      effects_(effects),
      warn_(std::move(warn)),
      board_(ledger.boardFiles()),
      config_(files, stop),
      report_(files, clockText, context.reportLine),
      downloads_(&report_, context.DownloadTotal,
                 [this](const std::string& line) { this->warn(line); }),
      log_(files, stop, context.logLine, downloads_.sink()),
      predecessor_(files, stop, context.logLine, downloads_.sink()),
      lineEnds_(board_) {}

// A check that keeps the history has keepsHistory_ true but history_ null; code that records the
// night therefore tests history_, not the flag.
void RunScript::setIncremental(bool incremental, Ledger::Use use, bool history) {
  incremental_ = incremental;
  use_ = use;
  keepsHistory_ = incremental && history;
  history_.reset();
  if (keepsHistory_ && use == Ledger::Use::Run) {
    history_ = std::make_unique<NightHistory>(files_, stop_, ledger_);
    downloads_.addEveryName(*history_);
  }
}

// Only addresses are kept, of request and of its exclusions, so request must outlive the script's
// use of it.
void RunScript::setRequest(const RankRequest& request) {
  request_ = &request;
  downloads_.exclude(request.exclusions);
  stats_.excluding = !request.exclusions.empty();
}

void RunScript::play() {
  // A damaged QUILLBAY.POS stops the run before anything is read or painted,
  // and so does a damaged QUILLBAY.HIS.
  if (incremental_ && !ledger_.incremental()) {
    // Skipped when the ledger is already incremental: Program opens it before the terminal is set
    // up.
    ledger_.open(use_, [this] { return keepsHistory_ && NightHistory::holdsNights(files_); });
  }
  if (keepsHistory_) effects_.openHistory();
  effects_.startScreen();
  // Taken once and passed to report_.finish() at the end, so the report closes with the start
  // time.
  context_.Time12 = clockText_.time12();
  effects_.titleScreen();

  readConfig();
  const LogWalk walk(context_.ExtensionList);
  openReport(walk);
  scanLogs(walk);

  report_.finish(context_.DownloadTotal, context_.Time12);
  context_.reportLine.markDone();
  // Only a finished report replaces the earlier one; every other ending throws
  // the new one away.
  for (const std::string& warning : effects_.commit()) {
    warn(std::string(RunWarning::kPrefix) + warning);
  }
  // Set only after commit() returned, because a figure above zero is read as "report replaced"
  // when a stop signal's line is worded.
  stats_.reportBytes = report_.bytesWritten();
  closeOpenFiles();
  effects_.finished();
}

void RunScript::readConfig() {
  context_.RunPhase = RunPhase::ConfigOpen;
  config_.open();
  context_.configLine.show(ConfigFile::kName);
  context_.configLine.tick();

  context_.RunPhase = RunPhase::ConfigPath;
  context_.ReportBase = config_.readReportBase();
  warn(RunWarning::blankEnd(board_.file(ConfigFile::kName),
                            board_.file(ReportWriter::fileName(context_.ReportBase), "create"),
                            context_.ReportBase));

  // This phase outlasts the function: it holds until scanLog() has opened a log, so a first log
  // that fails to open still takes this route.
  context_.RunPhase = RunPhase::ExtensionsAndFirstLog;
  config_.readExtensions(context_.ExtensionList, context_.configLine);
  warn(RunWarning::ignoredFields(board_.file(ConfigFile::kName), config_.readIgnoredFields()));
  context_.configLine.markDone();
  config_.close();
  warnAboutLineEnds();
  effects_.configRead();
}

void RunScript::openReport(const LogWalk& walk) {
  context_.CurrentExtension = walk.slots().front().extension;
  context_.DownloadTotal = 0;
  effects_.openReport(report_, context_.ReportBase, RunContext::inputs(walk, board_));
  const BoardFile& reportFile = board_.file(ReportWriter::fileName(context_.ReportBase), "create");
  // Only the check comes here with a name the rules refuse (a run's open raised
  // that first): it goes on with the logs, without the ledger's report.
  if (reportFile.found == BoardFile::Found::Refused) return;
  const DosName& reportName = reportFile.dos;
  stats_.reportDosName = reportName.text();
  stats_.reportPath = reportFile.hostPath;
  reportOutput_ = std::make_unique<ReplacedOutput>("report", report_.file(), reportName, files_,
                                                   ledger_.board());
  // Report, history and bulletin are added in this order, all before settle(); the night begins
  // only after it.
  ledger_.add(*reportOutput_);
  if (history_) addHistory(walk, reportName);
  ledger_.settle();
  // Stays null without an incremental ledger, which is how the scan knows to read whole logs and
  // keep no positions.
  if (ledger_.incremental()) positions_ = &ledger_.positions();
  if (history_) history_->begin(report_.headerReading());
}

void RunScript::openHistory() {
  history_->open();
  if (!ledger_.foundPositions()) takePositionsOf(history_->lastNight());
}

void RunScript::takePositionsOf(const std::optional<HistoryNights::Last>& last) {
  // Tested here too, so that no caller can override positions that QUILLBAY.POS gave.
  if (ledger_.foundPositions() || !last) return;
  ledger_.takePositions(last->positions, last->pending);
  warn(std::string(RunWarning::kPrefix) + std::string(NightHistory::kPositionsFromHistory));
}

void RunScript::addHistory(const LogWalk& walk, const DosName& reportName) {
  ledger_.add(*history_);
  if (request_ == nullptr || request_->bulletin.empty()) return;
  const DosName& place = board_.file(BulletinWriter::fileName(request_->bulletin), "create").name();
  // Compares the resolved DOS names, not the spellings in the request, since both outputs would
  // land on one file.
  if (place.text() == reportName.text()) {
    throw Failure("create " + place.text(), "it is the report's name", files_.hostPath(place));
  }
  ReportWriter::checkReplaceable(files_, request_->bulletin, RunContext::inputs(walk, board_));
  bulletin_ =
      std::make_unique<BulletinOutput>(*request_, *history_, place, files_, ledger_.board());
  ledger_.add(*bulletin_);
}

void RunScript::scanLogs(const LogWalk& walk) {
  if (positions_) positions_->setListed(walk.listedNames());
  // After the last slot the run closes the report as after any last log.
  for (const LogWalk::Slot& slot : walk.slots()) {
    try {
      scanLog(slot);
    } catch (const Interrupted&) {
      // A stop signal must not reach logFailed(), where the check would list it and go on with the
      // next slot.
      throw;
    } catch (const std::exception&) {
      effects_.logFailed(slot);
    }
  }
}

void RunScript::scanLog(const LogWalk::Slot& slot) {
  context_.CurrentExtension = slot.extension;
  const bool there = openLog(slot);
  // Until addLog() this slot's counts are still owed; noteOpenLog() adds them if a failure cuts
  // the scan short.
  logNoted_ = false;
  context_.RunPhase = RunPhase::LogScan;
  const BoardFile& file = board_.file(slot.name);
  downloads_.setLog(file.told());
  if (history_) history_->setLog(file.part());
  std::string begin;
  if (positions_) {
    const LogPositions::Begin where =
        there ? positions_->begin(log_, slot.name) : positions_->missing(slot.name);
    warn(RunWarning::readAgain(where, file.told()));
    begin = LogPositions::told(where);
    positions_->readPredecessors(
        where, predecessor_, slot.name, [&](ActivityLog& scanned, const DosName& predecessor) {
          report_.writeDueBlocks();
          // takeExcluded() resets the count, so each file is charged its own: with 3 names
          // excluded in the predecessor and 2 in the log, this call gets 3 and the one after the
          // scan 2.
          stats_.addPredecessor(files_, slot.extension, predecessor, scanned.counts(),
                                downloads_.takeExcluded());
          effects_.predecessorRead(slot, predecessor, scanned.counts());
        });
  }
  if (!there) {
    // A log that an incremental run read before and that is missing now is
    // read as empty.
    positions_->endMissing(slot.name);
    stats_.addLog(file, slot.extension, ActivityLog::Counts{});
    logNoted_ = true;
    effects_.logRead(slot, nullptr, begin);
    return;
  }
  log_.scan();
  // The end position is taken after the whole scan and while the log is still open.
  if (positions_) positions_->end(log_, slot.name);
  report_.writeDueBlocks();
  stats_.addLog(file, slot.extension, log_.counts(), downloads_.takeExcluded());
  logNoted_ = true;
  warnAboutLineEnds();
  log_.close();
  effects_.logRead(slot, &log_.counts(), begin);
}

bool RunScript::openLog(const LogWalk::Slot& slot) {
  try {
    log_.open(slot.extension);
    return true;
  } catch (const Failure& failure) {
    // Only a log that is absent and known from an earlier run may count as empty; any other
    // failure, or a run without positions, raises.
    if (!positions_ || failure.code() != ENOENT || !positions_->knows(slot.name)) throw;
    return false;
  }
}

void RunScript::noteOpenLog() {
  // Does nothing for a log already added, so its counts cannot enter the statistics twice.
  if (!log_.isOpen() || logNoted_) return;
  stats_.addLog(board_.file(ActivityLog::fileName(context_.CurrentExtension)),
                context_.CurrentExtension, log_.counts(), downloads_.takeExcluded());
  logNoted_ = true;
}

void RunScript::warnAboutLineEnds() {
  // QUILLBAY.DAT after it was read or failed, each log after its scan or its
  // failure; each file once.
  if (config_.lfWithoutCr()) warn(lineEnds_.once(ConfigFile::kName));
  if (log_.lfWithoutCr()) warn(lineEnds_.once(ActivityLog::fileName(context_.CurrentExtension)));
}

// For the run that succeeded: a close that raises is a real failure here and leaves through
// play().
void RunScript::closeOpenFiles() {
  config_.close();
  predecessor_.close();
  log_.close();
  report_.close();
}

void RunScript::closeLogs() {
  // Each close has its own guard, so a failing predecessor does not keep the log open.
  ignoringFailure([this] { predecessor_.close(); });
  ignoringFailure([this] { log_.close(); });
}

void RunScript::closeQuietly() {
  // Every handle is released even when a close raises; the failure that brought
  // the run here is the one that counts.
  ignoringFailure([this] { config_.close(); });
  closeLogs();
  ignoringFailure([this] { report_.close(); });
}

}  // namespace quillbay
