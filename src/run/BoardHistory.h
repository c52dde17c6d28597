// BoardHistory finds the board's history and what shapes its rankings: the
// host path of QUILLBAY.HIS beside QUILLBAY.DAT, found as the name rules find
// every file of the board, and the rankings a run or --rank asks for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/Exclusions.h"
#include "history/HistoryFile.h"
#include "history/RankingQuery.h"
#include "host/FileSystem.h"

namespace quillbay {

struct RankRequest {
  std::vector<std::optional<int>> windows{7, 30, std::nullopt};
  std::size_t top = 10;
  Exclusions exclusions;
  std::string bulletin;  // the bulletin's base as given; empty for none
};

class BoardHistory {
 public:
  BoardHistory() = delete;

  // The name of QUILLBAY.HIS in the current directory, as the host spells the
  // entry that matches it (or would make it). Raises as the name rules and the
  // host do for a directory that cannot be reached.
  static std::string path(FileSystem& files);
  // The run that QUILLBAY.POS of the current directory names as the last
  // whose outputs stood; empty when it names none, is missing or cannot be
  // read. Reads, and never writes or locks.
  static std::string standingRun(FileSystem& files);
  // The rankings of request from file (null: the history is not there);
  // standingRun as RankingQuery takes it.
  static Rankings rank(HistoryFile* file, const RankRequest& request, RankingQuery::Nights nights,
                       int chartDays = 0, std::string_view standingRun = {});
};

}  // namespace quillbay
