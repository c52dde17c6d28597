// quillbay: writes the board's daily download report. main() only reads the
// arguments and wires the host adapters (files, clock, terminal, signals) into
// the run or the check, and passes its exit status on; a signal that stopped
// the run gets one line on standard error and is raised again so the shell
// sees it.
#include <unistd.h>

#include <cstdint>
#include <iostream>
#include <string_view>
#include <vector>

#include "console/Screen.h"
#include "host/ErrorOutput.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "host/StopFlag.h"
#include "host/posix/BoardOwner.h"
#include "host/posix/FdTerminalSink.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/PosixKeyWatch.h"
#include "host/posix/PosixPathReader.h"
#include "host/posix/PosixSignals.h"
#include "host/posix/SystemClock.h"
#include "ledger/Ledger.h"
#include "run/CheckRun.h"
#include "run/CommandLine.h"
#include "run/FailureCause.h"
#include "run/NightHistory.h"
#include "run/RankRun.h"
#include "run/RunSequence.h"
#include "run/StatsText.h"
#include "terminal/TerminalCapability.h"
#include "terminal/TerminalPresenter.h"

namespace {

constexpr int kUsageStatus = 2;

void sayError(const std::string& line) {
  using quillbay::FailureCause;
  std::cerr << FailureCause::shortened(line, FailureCause::kLineLimit) << '\n' << std::flush;
}

// The one line of a run that a stop signal ended, before the signal is raised
// again.
void sayStopped(std::ostream& errors, int signal, bool reportReplaced) {
  errors << quillbay::PrintableText::escape(quillbay::FailureCause::stopped(
                quillbay::PosixSignals::name(signal), reportReplaced))
         << '\n';
}

// A suspension gives the terminal back, stops, and draws the whole screen anew
// on a terminal that may have changed size meanwhile.
class TerminalSuspension : public quillbay::StopFlag::Suspension {
 public:
  TerminalSuspension(quillbay::TerminalPresenter& presenter, quillbay::FdTerminalSink& terminal,
                     quillbay::PosixKeyWatch& keys)
      : presenter_(presenter), terminal_(terminal), keys_(keys) {}
  void suspend() override {
    presenter_.leave();
    keys_.leave();
    quillbay::PosixSignals::stopHere();
    keys_.resume();
    const auto [rows, columns] = terminal_.size();
    presenter_.resume(rows, columns);
  }

 private:
  quillbay::TerminalPresenter& presenter_;
  quillbay::FdTerminalSink& terminal_;
  quillbay::PosixKeyWatch& keys_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbay;
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line(arguments);
  switch (line.action()) {
    case CommandLine::Action::Usage:
      sayError("quillbay: " + line.problem());
      std::cerr << CommandLine::kUsage << std::flush;
      return kUsageStatus;
    case CommandLine::Action::Help:
      std::cout << CommandLine::kUsage << CommandLine::kHelp << std::flush;
      return 0;
    case CommandLine::Action::Version:
      std::cout << CommandLine::kVersion << std::flush;
      return 0;
    case CommandLine::Action::Run:
    case CommandLine::Action::Check:
    case CommandLine::Action::Rank:
      break;
  }
  // The board directory as -C gives it, and who works there: decided on the
  // directory held open, before any of the board's files is opened. Root in
  // a board of another user's works as that user.
  BoardOwner owner;
  try {
    owner = BoardOwner::enter(line.directories());
    owner.become();
  } catch (const Failure& failure) {
    sayError(FailureCause::line(failure));
    return RunSequence::kUnrouted;
  }

  // The patterns files are named as the sysop's shell names them.
  RankRequest request;
  request.windows = line.windows();
  request.top = line.top();
  request.bulletin = line.bulletin();
  for (const std::string& pattern : line.excluded()) request.exclusions.add(pattern);
  for (const std::string& file : line.exclusionFiles()) {
    try {
      std::string text;
      PosixPathReader(file).read([&](std::string_view block) {
        text += block;
        return true;
      });
      request.exclusions.addLines(text);
    } catch (const Failure& failure) {
      sayError(FailureCause::line(failure));
      return kUsageStatus;
    }
  }

  StopFlag stop;
  PosixSignals::install(stop);
  // From here on, standard error never keeps the run waiting.
  FdTerminalSink errorSink(STDERR_FILENO, &stop);
  ErrorOutput errors(errorSink);
  SystemClock clock;
  const std::int64_t started = clock.elapsedMicros();
  const auto showStats = [&](RunStats stats, int status) {
    if (line.stats() == CommandLine::Stats::None) return;
    stats.status = status;
    stats.seconds = static_cast<double>(clock.elapsedMicros() - started) / 1e6;
    std::cout << (line.stats() == CommandLine::Stats::Json ? StatsText::json(stats)
                                                           : StatsText::table(stats))
              << std::flush;
  };
  if (line.action() == CommandLine::Action::Rank) {
    PosixFileSystem files(stop, nullptr);
    const int status =
        RankRun(files, files, stop, std::cout, errors.stream()).run(request, line.rankFormat());
    std::cout << std::flush;
    errors.finish();
    if (int signal = stop.pending()) PosixSignals::reraise(signal);
    return status;
  }
  if (line.action() == CommandLine::Action::Check) {
    PosixFileSystem files(stop, nullptr);
    files.keepLeftovers();
    // With the JSON summary, standard output holds it alone.
    std::ostream& told = line.stats() == CommandLine::Stats::Json ? errors.stream() : std::cout;
    CheckRun check(files, files, clock, stop, told, errors.stream());
    check.setIncremental(line.incremental(), line.history());
    check.setRequest(request);
    check.setAccount(owner.description());
    int status = check.run();
    std::cout << std::flush;
    if (int signal = stop.pending()) sayStopped(errors.stream(), signal, false);
    errors.finish();
    showStats(check.stats(), status >= 128 ? status : check.foreseenStatus());
    if (int signal = stop.pending()) PosixSignals::reraise(signal);
    return status;
  }

  // An incremental run holds the board's directory locked from before it
  // reads QUILLBAY.POS until it ends, so that two of them never list the same
  // downloads. Another run holding it too long, or a damaged QUILLBAY.POS, ends
  // the run before the terminal is set up.
  PosixFileSystem lookup(stop, nullptr);
  Ledger ledger(lookup, lookup);
  if (line.incremental()) {
    std::string cause;
    try {
      ledger.open(Ledger::Use::Run,
                  [&] { return line.history() && NightHistory::holdsNights(lookup); });
    } catch (const Failure& failure) {
      cause = FailureCause::line(failure);
    } catch (const Interrupted& interrupted) {
      sayStopped(errors.stream(), interrupted.signal(), false);
      errors.finish();
      PosixSignals::reraise(interrupted.signal());
      return RunSequence::kUnrouted;
    }
    if (!cause.empty()) {
      errors.stream() << PrintableText::escape(cause) << '\n';
      errors.finish();
      showStats(RunStats{}, RunSequence::kUnrouted);
      return RunSequence::kUnrouted;
    }
  }

  FdTerminalSink terminal(STDOUT_FILENO, &stop);
  // The screen is drawn only where someone can see it.
  const auto output = TerminalCapability::fromEnvironment(terminal.isTerminal());
  const auto [rows, columns] = terminal.size();
  TerminalPresenter presenter(terminal, clock, output.drawsScreen(), rows, columns,
                              output.coloured());
  // A key typed at the terminal ends the holds; none reaches the shell.
  PosixKeyWatch keys(output.drawsScreen());
  TerminalSuspension suspension(presenter, terminal, keys);
  stop.onSuspend(&suspension);
  // The files tell the presenter before each wait, so that what is drawn
  // reaches the terminal first.
  PosixFileSystem files(stop, &presenter);
  Screen screen(presenter, clock, stop, keys);
  // Causes, warnings and the report of an unrouted failure wait until the
  // terminal is restored when they would go to the terminal the screen is
  // drawn on, so that the screen does not draw over them.
  if (output.drawsScreen() && errorSink.isTerminal()) errors.hold();
  RunSequence run(files, ledger, clock, stop, screen, errors.stream());
  run.setIncremental(line.incremental(), line.history());
  run.setRequest(request);
  int status = run.run();
  presenter.finish(screen.cells(), screen.cursorRow(), screen.cursorColumn());
  keys.giveBack();
  stop.onSuspend(nullptr);
  if (int signal = stop.pending()) sayStopped(errors.stream(), signal, run.stats().reportBytes > 0);
  errors.finish();
  showStats(run.stats(), status);
  if (int signal = stop.pending()) PosixSignals::reraise(signal);
  return status;
}
