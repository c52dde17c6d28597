// RankingQuery reads the rankings from the history: the windows asked for, the
// top names of each, and the downloads per day of the stretch that ends with
// the last night. Names that the exclusions match are neither ranked nor
// counted. It streams the history's rows and keeps only the top names, so a
// night of millions of names takes no more memory than a night of ten.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "history/Exclusions.h"
#include "history/HistoryFile.h"
#include "history/Rankings.h"

namespace quillbay {

class RankingQuery {
 public:
  // Which nights count: those that stand, or also the pending night of the run
  // that ranks (the bulletin it writes is part of that night's commit).
  enum class Nights { Standing, WithPending };

  // file and exclusions must outlive the query.
  RankingQuery(HistoryFile& file, const Exclusions& exclusions, Nights nights)
      : file_(file), exclusions_(exclusions), nights_(nights) {}
  RankingQuery(const RankingQuery&) = delete;
  RankingQuery& operator=(const RankingQuery&) = delete;

  // windows: days of each window, nothing for all time. top: names per window.
  // chartDays: the days of the chart, 0 for none.
  Rankings rank(const std::vector<std::optional<int>>& windows, std::size_t top, int chartDays = 0);

 private:
  // The windows of days, from one pass over the nights of the widest.
  void fillDays(const std::vector<RankWindow*>& windows, std::size_t top);
  void fillAllTime(RankWindow& window, std::size_t top);
  std::vector<DayDownloads> chart(const std::string& lastNight, int days);

  HistoryFile& file_;
  const Exclusions& exclusions_;
  Nights nights_;
};

}  // namespace quillbay
