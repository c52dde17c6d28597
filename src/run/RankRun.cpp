/*
 * Answers one ranking request from the stored history, either printed in the chosen format or
 * written as a bulletin. A request that names a bulletin branches off first and prints nothing.
 * Both paths rank standing nights only, and their failures meet in the same handlers.
 */
#include "run/RankRun.h"

#include "history/BulletinWriter.h"
#include "history/RankingText.h"
#include "host/Failure.h"
#include "run/FailureCause.h"

namespace quillbay {

int RankRun::run(const RankRequest& request, CommandLine::Format format) {
  try {
    if (!request.bulletin.empty()) {
      writeBulletin(request);
      return 0;
    }
    const auto file = HistoryFile::openForReading(BoardHistory::path(files_), &stop_);
    const Rankings rankings = BoardHistory::rank(
        file.get(), request, RankingQuery::Nights::Standing, 0, BoardHistory::standingRun(files_));
    switch (format) {
      case CommandLine::Format::Text:
        out_ << RankingText::table(rankings);
        break;
      case CommandLine::Format::Json:
        out_ << RankingText::json(rankings);
        break;
      case CommandLine::Format::Csv:
        out_ << RankingText::csv(rankings);
        break;
    }
    return 0;
  } catch (const Interrupted& interrupted) {
    // No cause line here: signal 15 gives 128 + 15 = 143.
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    errors_ << FailureCause::line(failure) << '\n';
    return 2;
  }
}

void RankRun::writeBulletin(const RankRequest& request) {
  // Under the board lock, as an incremental run writes it.
  const auto hold = board_.hold();
  // hold lives until the function returns, so reading, ranking and commit all happen under the
  // lock.
  const auto file = HistoryFile::openForReading(BoardHistory::path(files_), &stop_);
  const Rankings rankings =
      BoardHistory::rank(file.get(), request, RankingQuery::Nights::Standing,
                         BulletinWriter::kChartDays, BoardHistory::standingRun(files_));
  BulletinWriter bulletin(files_);
  try {
    bulletin.write(request.bulletin, rankings);
    bulletin.commit();
  } catch (...) {
    // Runs when write() or commit() raises; the rethrown failure then gets its status from run().
    bulletin.close();
    throw;
  }
}

}  // namespace quillbay
