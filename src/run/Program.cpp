#include "run/Program.h"

#include <cstdint>
#include <iostream>

#include "host/Failure.h"
#include "host/PrintableText.h"
#include "ledger/Ledger.h"
#include "run/CheckRun.h"
#include "run/FailureCause.h"
#include "run/NightHistory.h"
#include "run/RankRun.h"
#include "run/RunSequence.h"
#include "run/StatsText.h"

namespace quillbay {

namespace {

// The figures of --stats on standard output, with the status and the seconds
// since started.
void showStats(const CommandLine& line, ProgramHost& host, std::int64_t started, RunStats stats,
               int status) {
  if (line.stats() == CommandLine::Stats::None) return;
  stats.status = status;
  stats.seconds = static_cast<double>(host.clock().elapsedMicros() - started) / 1e6;
  host.out() << (line.stats() == CommandLine::Stats::Json ? StatsText::json(stats)
                                                          : StatsText::table(stats))
             << std::flush;
}

// The one line of a run that a stop signal ended.
void sayStopped(ProgramHost& host, int signal, bool reportReplaced) {
  host.errors().stream() << PrintableText::escape(
                                FailureCause::stopped(host.signalName(signal), reportReplaced))
                         << '\n';
}

// Standard output flushed, standard error finished, and a stop signal that
// ended the work raised again; returns status.
int end(ProgramHost& host, int status) {
  host.out() << std::flush;
  host.errors().finish();
  if (int signal = host.stop().pending()) host.reraise(signal);
  return status;
}

int rank(const CommandLine& line, const RankRequest& request, ProgramHost& host) {
  const int status =
      RankRun(host.files(), host.board(), host.stop(), host.out(), host.errors().stream())
          .run(request, line.rankFormat());
  return end(host, status);
}

int check(const CommandLine& line, const RankRequest& request, const std::string& account,
          ProgramHost& host, std::int64_t started) {
  // With the JSON summary, standard output holds it alone.
  std::ostream& told =
      line.stats() == CommandLine::Stats::Json ? host.errors().stream() : host.out();
  CheckRun check(host.trialFiles(), host.board(), host.clock(), host.stop(), told,
                 host.errors().stream());
  check.setIncremental(line.incremental(), line.history());
  check.setRequest(request);
  check.setAccount(account);
  const int status = check.run();
  host.out() << std::flush;
  if (int signal = host.stop().pending()) sayStopped(host, signal, false);
  host.errors().finish();
  showStats(line, host, started, check.stats(), status >= 128 ? status : check.foreseenStatus());
  return end(host, status);
}

int run(const CommandLine& line, const RankRequest& request, ProgramHost& host,
        std::int64_t started) {
  // An incremental run holds the board's directory locked from before it
  // reads QUILLBAY.POS until it ends, so that two of them never list the same
  // downloads. Another run holding it too long, or a damaged QUILLBAY.POS, ends
  // the run before the terminal is set up.
  Ledger ledger(host.files(), host.board());
  if (line.incremental()) {
    try {
      ledger.open(Ledger::Use::Run,
                  [&] { return line.history() && NightHistory::holdsNights(host.files()); });
    } catch (const Failure& failure) {
      host.errors().stream() << PrintableText::escape(FailureCause::line(failure)) << '\n';
      host.errors().finish();
      showStats(line, host, started, RunStats{}, RunSequence::kUnrouted);
      return end(host, RunSequence::kUnrouted);
    } catch (const Interrupted& interrupted) {
      sayStopped(host, interrupted.signal(), false);
      return end(host, RunSequence::kUnrouted);
    }
  }
  Screen& screen = host.openScreen();
  RunSequence sequence(host.screenFiles(), ledger, host.clock(), host.stop(), screen,
                       host.errors().stream());
  sequence.setIncremental(line.incremental(), line.history());
  sequence.setRequest(request);
  const int status = sequence.run();
  host.closeScreen(screen);
  if (int signal = host.stop().pending()) {
    sayStopped(host, signal, sequence.stats().reportBytes > 0);
  }
  host.errors().finish();
  showStats(line, host, started, sequence.stats(), status);
  return end(host, status);
}

}  // namespace

int Program::run(const CommandLine& line, const RankRequest& request, const std::string& account,
                 ProgramHost& host) {
  const std::int64_t started = host.clock().elapsedMicros();
  switch (line.action()) {
    case CommandLine::Action::Rank:
      return rank(line, request, host);
    case CommandLine::Action::Check:
      return check(line, request, account, host, started);
    default:
      return quillbay::run(line, request, host, started);
  }
}

}  // namespace quillbay
