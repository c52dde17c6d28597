// RankingQuery reads the rankings from the history: the windows asked for, the
// top names of each, and the downloads per day of the stretch that ends with
// the last night. Names that the exclusions match are neither ranked nor
// counted. It streams the history's rows and keeps only the top names, so a
// night of millions of names takes no more memory than a night of ten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/Exclusions.h"
#include "history/HistoryFile.h"
#include "history/Rankings.h"

namespace quillbay {

class Statement;

class RankingQuery {
 public:
  // Which nights count: those that stand (confirmed, or pending from the run
  // that QUILLBAY.POS names as the last that stood), or also the pending
  // night of the run that ranks (the bulletin it writes is part of that
  // night's commit; the run settled every earlier one).
  enum class Nights { Standing, WithPending };

  // The most names of the windows of days that the query groups itself, which
  // costs a fraction of SQLite's sort of their rows; windows of more names are
  // grouped by SQLite, on the disk if it must.
  static constexpr std::size_t kNamesInMemory = 16384;

  // file and exclusions must outlive the query.
  // standingRun: the run that QUILLBAY.POS names as the last that stood
  // (16 hexadecimal digits; anything else names none).
  RankingQuery(HistoryFile& file, const Exclusions& exclusions, Nights nights,
               std::string_view standingRun = {}, std::size_t namesInMemory = kNamesInMemory);
  RankingQuery(const RankingQuery&) = delete;
  RankingQuery& operator=(const RankingQuery&) = delete;

  // windows: days of each window, nothing for all time. top: names per window.
  // chartDays: the days of the chart, 0 for none.
  Rankings rank(const std::vector<std::optional<int>>& windows, std::size_t top, int chartDays = 0);

 private:
  // The windows of days, from one pass over the nights of the widest.
  void fillDays(const std::vector<RankWindow*>& windows, std::size_t top);
  // Sums each name of rows (date, name, count: the rows of the widest window)
  // for each window and hands its sums, a window each, to offer; false, with
  // nothing handed, when they hold more than namesInMemory_ names.
  bool sumInMemory(Statement& rows, const std::vector<RankWindow*>& windows,
                   const std::function<void(std::string_view, const std::int64_t*)>& offer);
  // The nights that count, as an SQL condition on the table night named as
  // prefix gives ("n." or nothing).
  std::string counted(std::string_view prefix) const;
  void fillAllTime(RankWindow& window, std::size_t top);
  std::vector<DayDownloads> chart(const std::string& lastNight, int days);

  HistoryFile& file_;
  const Exclusions& exclusions_;
  Nights nights_;
  std::string standingRun_;  // empty, or 16 hexadecimal digits
  std::size_t namesInMemory_;
};

}  // namespace quillbay
