#include "run/RunSequence.h"

#include "console/FarewellBox.h"
#include "console/StatusWindow.h"
#include "console/TitleWindow.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "run/FailureCause.h"

namespace quillbay {

RunSequence::RunSequence(FileSystem& files, Ledger& ledger, Clock& clock, StopFlag& stop,
                         Screen& screen, std::ostream& errors)
    : screen_(screen),
      errors_(errors),
      ledger_(ledger),
      clockText_(clock),
      configLine_(screen, ProgressLine::Kind::Config),
      logLine_(screen, ProgressLine::Kind::Log),
      reportLine_(screen, ProgressLine::Kind::Report),
      context_(configLine_, logLine_, reportLine_),
      errorLog_(files, clockText_, screen),
      script_(files, ledger, stop, clockText_, context_, *this,
              [this](const std::string& line) { say(line); }) {}

int RunSequence::run() {
  const int status = runScript();
  script_.finishNames();
  return status;
}

int RunSequence::runScript() {
  try {
    script_.play();
    return kFinished;
  } catch (const Interrupted& interrupted) {
    // The earlier report stays; no route, no error line.
    script_.noteOpenLog();
    script_.closeQuietly();
    ledger_.abandon();
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    const int status = routeFailure(failure);
    ledger_.abandon();
    return status;
  }
}

int RunSequence::routeFailure(const std::exception& failure) {
  script_.noteOpenLog();
  if (context_.RunPhase == RunPhase::Startup) {
    say(FailureCause::line(failure));
    script_.closeQuietly();
    return kUnrouted;
  }
  const std::string message =
      ErrorLog::recordText(ErrorLog::messageFor(context_.RunPhase, context_.CurrentExtension));
  script_.warnAboutLineEnds();
  // The new report goes first: on a full disk the space it held is what the
  // record needs.
  try {
    script_.report().close();
  } catch (const std::exception&) {
  }
  try {
    errorLog_.takeRoute(context_, [this] { script_.closeOpenFiles(); });
    say(FailureCause::routed(
        failure, message,
        FailureCause::cutNote(failure, {ReportWriter::fileName(context_.ReportBase),
                                        ActivityLog::fileName(context_.CurrentExtension)})));
    return kRouted;
  } catch (const Interrupted& interrupted) {
    script_.closeQuietly();
    return 128 + interrupted.signal();
  } catch (const std::exception& routeFailure) {
    say(FailureCause::unrecorded(routeFailure, message, failure));
    script_.closeQuietly();
    return kUnrouted;
  }
}

void RunSequence::say(const std::string& line) {
  // Names and extensions come from the board's files: no byte of theirs may
  // reach the terminal as a control byte, and each message stays one line.
  errors_ << PrintableText::escape(line) << '\n';
}

void RunSequence::startScreen() { screen_.resetTo(11, 0); }

void RunSequence::titleScreen() {
  TitleWindow(screen_).draw();
  StatusWindow(screen_).draw();
}

void RunSequence::openReport(ReportWriter& report, const std::string& base,
                             const std::vector<const BoardFile*>& inputs) {
  report.open(base, inputs);
}

void RunSequence::finished() {
  // A key typed at the terminal ends the holds and skips the farewell.
  if (screen_.hold(3)) FarewellBox(screen_).show();
}

}  // namespace quillbay
