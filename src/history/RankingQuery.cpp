#include "history/RankingQuery.h"

#include <algorithm>

#include "history/CivilDate.h"
#include "history/Statement.h"

namespace quillbay {

namespace {

// The nights that count, as an SQL condition on the table night.
constexpr std::string_view kStanding = "state = 'done'";
constexpr std::string_view kWithPending = "state IN ('done', 'pending')";

struct Candidate {
  std::uint64_t downloads;
  std::string name;
};

// Most downloads first, then by name.
bool better(const Candidate& a, const Candidate& b) {
  return a.downloads != b.downloads ? a.downloads > b.downloads : a.name < b.name;
}

// The best names seen so far, at most top of them, in a heap whose front is the
// worst kept.
class TopNames {
 public:
  explicit TopNames(std::size_t top) : top_(top) {}
  void offer(std::uint64_t downloads, std::string_view name) {
    if (top_ == 0) return;
    if (kept_.size() == top_ && !better({downloads, std::string(name)}, kept_.front())) return;
    if (kept_.size() == top_) {
      std::pop_heap(kept_.begin(), kept_.end(), better);
      kept_.pop_back();
    }
    kept_.push_back({downloads, std::string(name)});
    std::push_heap(kept_.begin(), kept_.end(), better);
  }
  std::vector<RankedName> ranked() {
    std::sort(kept_.begin(), kept_.end(), better);
    std::vector<RankedName> names;
    for (std::size_t i = 0; i < kept_.size(); ++i) {
      const std::uint64_t rank = i > 0 && kept_[i].downloads == kept_[i - 1].downloads
                                     ? names.back().rank
                                     : static_cast<std::uint64_t>(i + 1);
      names.push_back({rank, std::move(kept_[i].name), kept_[i].downloads});
    }
    return names;
  }

 private:
  std::size_t top_;
  std::vector<Candidate> kept_;
};

}  // namespace

Rankings RankingQuery::rank(const std::vector<std::optional<int>>& windows, std::size_t top,
                            int chartDays) {
  const std::string counted(nights_ == Nights::Standing ? kStanding : kWithPending);
  Rankings rankings;
  std::string first;
  {
    Statement span(file_, "SELECT min(date), max(date), count(*) FROM night WHERE " + counted);
    span.step();
    first = span.text(0);
    rankings.lastNight = span.text(1);
    span.reset();
  }
  const std::optional<CivilDate> last = CivilDate::parse(rankings.lastNight);
  for (const std::optional<int>& days : windows) {
    RankWindow window;
    window.days = days;
    if (last) {
      window.to = rankings.lastNight;
      window.from = days ? last->plusDays(1 - *days).text() : first;
      fillWindow(window, top);
    }
    rankings.windows.push_back(std::move(window));
  }
  if (last && chartDays > 0) rankings.days = chart(rankings.lastNight, chartDays);
  return rankings;
}

void RankingQuery::fillWindow(RankWindow& window, std::size_t top) {
  const std::string counted(nights_ == Nights::Standing ? kStanding : kWithPending);
  std::string nights;
  std::string names;
  if (window.days) {
    // The board's past counts for all time alone.
    nights = "SELECT count(*) FROM night WHERE past = 0 AND date BETWEEN ?1 AND ?2 AND " + counted;
    names =
        "SELECT n.name, s.c FROM (SELECT name, sum(count) AS c FROM download WHERE night IN "
        "(SELECT id FROM night WHERE past = 0 AND date BETWEEN ?1 AND ?2 AND " +
        counted + ") GROUP BY name) s JOIN name n ON n.id = s.name";
  } else {
    nights = "SELECT count(*) FROM night WHERE " + counted;
    // The totals hold every night recorded; a pending night that does not
    // count is taken off again.
    names = nights_ == Nights::WithPending
                ? "SELECT n.name, t.count FROM total t JOIN name n ON n.id = t.name"
                : "SELECT n.name, t.count - coalesce((SELECT sum(d.count) FROM download d "
                  "WHERE d.night IN (SELECT id FROM night WHERE state = 'pending') AND "
                  "d.name = t.name), 0) FROM total t JOIN name n ON n.id = t.name";
  }
  Statement countNights(file_, nights);
  if (window.days) countNights.bind(1, window.from).bind(2, window.to);
  countNights.step();
  window.nights = static_cast<std::uint64_t>(countNights.integer(0));
  countNights.reset();

  Statement rows(file_, names);
  if (window.days) rows.bind(1, window.from).bind(2, window.to);
  TopNames best(top);
  while (rows.step()) {
    const std::int64_t downloads = rows.integer(1);
    if (downloads <= 0) continue;
    const std::string_view name = rows.text(0);
    if (!exclusions_.empty() && exclusions_.excludes(name)) continue;
    window.downloads += static_cast<std::uint64_t>(downloads);
    ++window.distinct;
    best.offer(static_cast<std::uint64_t>(downloads), name);
  }
  window.top = best.ranked();
}

std::vector<DayDownloads> RankingQuery::chart(const std::string& lastNight, int days) {
  const std::string counted(nights_ == Nights::Standing ? kStanding : kWithPending);
  const CivilDate last = *CivilDate::parse(lastNight);
  std::vector<DayDownloads> chart;
  for (int i = days - 1; i >= 0; --i) chart.push_back({last.plusDays(-i).text(), 0, 0});
  const auto dayOf = [&](std::string_view date) -> DayDownloads* {
    const auto found =
        std::lower_bound(chart.begin(), chart.end(), date,
                         [](const DayDownloads& day, std::string_view d) { return day.date < d; });
    return found != chart.end() && found->date == date ? &*found : nullptr;
  };
  Statement nights(file_,
                   "SELECT date, count(*) FROM night WHERE past = 0 AND date BETWEEN ?1 "
                   "AND ?2 AND " +
                       counted + " GROUP BY date");
  nights.bind(1, chart.front().date).bind(2, chart.back().date);
  while (nights.step()) {
    if (DayDownloads* day = dayOf(nights.text(0)))
      day->nights = static_cast<std::uint64_t>(nights.integer(1));
  }
  if (exclusions_.empty()) {
    Statement sums(file_,
                   "SELECT n.date, sum(d.count) FROM night n JOIN download d ON d.night = n.id "
                   "WHERE n.past = 0 AND n.date BETWEEN ?1 AND ?2 AND n." +
                       counted + " GROUP BY n.date");
    sums.bind(1, chart.front().date).bind(2, chart.back().date);
    while (sums.step()) {
      if (DayDownloads* day = dayOf(sums.text(0)))
        day->downloads = static_cast<std::uint64_t>(sums.integer(1));
    }
  } else {
    Statement rows(file_,
                   "SELECT n.date, m.name, d.count FROM night n JOIN download d ON d.night = n.id "
                   "JOIN name m ON m.id = d.name WHERE n.past = 0 AND n.date BETWEEN ?1 AND ?2 "
                   "AND n." +
                       counted);
    rows.bind(1, chart.front().date).bind(2, chart.back().date);
    while (rows.step()) {
      if (exclusions_.excludes(rows.text(1))) continue;
      if (DayDownloads* day = dayOf(rows.text(0)))
        day->downloads += static_cast<std::uint64_t>(rows.integer(2));
    }
  }
  return chart;
}

}  // namespace quillbay
