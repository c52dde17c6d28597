#include "run/BoardHistory.h"

#include <filesystem>

#include "textio/NameRules.h"

namespace quillbay {

std::string BoardHistory::path(FileSystem& files) {
  // Beside QUILLBAY.DAT, in the current directory: its entry's name there.
  return std::filesystem::path(
             files.hostPath(NameRules::canonical(HistoryFile::kName, files, "create")))
      .filename()
      .string();
}

Rankings BoardHistory::rank(HistoryFile* file, const RankRequest& request,
                            RankingQuery::Nights nights, int chartDays) {
  if (file == nullptr) {
    Rankings empty;
    for (const std::optional<int>& days : request.windows) {
      RankWindow window;
      window.days = days;
      empty.windows.push_back(std::move(window));
    }
    return empty;
  }
  return RankingQuery(*file, request.exclusions, nights)
      .rank(request.windows, request.top, chartDays);
}

}  // namespace quillbay
