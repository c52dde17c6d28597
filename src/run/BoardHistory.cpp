/*
 * Gives a run what it needs from the board's history: the file's name, the last run that stood,
 * and the rankings. The functions share no state, and a missing history or position file is an
 * ordinary case with an empty result.
 */
#include "run/BoardHistory.h"

#include <filesystem>

#include "host/Failure.h"
#include "ledger/PositionFile.h"
#include "textio/NameRules.h"

namespace quillbay {

std::string BoardHistory::path(FileSystem& files) {
  // Beside QUILLBAY.DAT, in the current directory: its entry's name there.
  return std::filesystem::path(
             files.hostPath(NameRules::canonical(HistoryFile::kName, files, "create")))
      .filename()
      .string();
}

std::string BoardHistory::standingRun(FileSystem& files) {
  try {
    const std::optional<PositionFile::Contents> contents = PositionFile::read(files);
    // No file and a file that names no run both give the empty text, as does a Failure below;
    // other exceptions pass through.
    return contents && contents->stoodRun ? *contents->stoodRun : std::string();
  } catch (const Failure&) {
    return std::string();
  }
}

Rankings BoardHistory::rank(HistoryFile* file, const RankRequest& request,
                            RankingQuery::Nights nights, int chartDays,
                            std::string_view standingRun) {
  if (file == nullptr) {
    // Without a history each requested window still appears, in order and with its days, so the
    // default request yields three windows: 7, 30 and one without a limit in days.
    Rankings empty;
    for (const std::optional<int>& days : request.windows) {
      RankWindow window;
      window.days = days;
      empty.windows.push_back(std::move(window));
    }
    return empty;
  }
  return RankingQuery(*file, request.exclusions, nights, standingRun)
      .rank(request.windows, request.top, chartDays);
}

}  // namespace quillbay
