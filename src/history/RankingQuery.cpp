/*
 * Ranks downloaded names over windows of nights and charts them by day, reading the history
 * without changing it. rank() ends every window at the last night that counts; a window without a
 * number of days goes to fillAllTime(), which reads the running totals, while the others are
 * collected for fillDays(), which adds up the nights' own rows. Both pass names through a TopNames
 * for each window. counted() writes the condition on a night's state that the queries share, so
 * the figures agree on which nights take part.
 */
#include "history/RankingQuery.h"

#include <algorithm>
#include <unordered_map>

#include "history/CivilDate.h"
#include "history/Statement.h"

namespace quillbay {

namespace {

bool isRun(std::string_view run) {
  return run.size() == 16 && run.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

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
    // With the heap full, a newcomer must beat the worst kept name, which then makes room for it.
    // The heap is ordered by better(), which puts the worst at the front. The return above for a
    // top of 0 keeps front() from being read on an empty heap.
    if (kept_.size() == top_ && !better({downloads, std::string(name)}, kept_.front())) return;
    if (kept_.size() == top_) {
      std::pop_heap(kept_.begin(), kept_.end(), better);
      kept_.pop_back();
    }
    kept_.push_back({downloads, std::string(name)});
    std::push_heap(kept_.begin(), kept_.end(), better);
  }
  // Gives the kept names best first and moves them out, so it is called once. Equal downloads
  // share a rank and the next rank skips: 9, 7, 7, 4 are ranked 1, 2, 2, 4.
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

// counted() puts the standing run into SQL text between quotes, so only 16 lower-case hexadecimal
// digits are accepted; anything else is taken as no standing run.
RankingQuery::RankingQuery(HistoryFile& file, const Exclusions& exclusions, Nights nights,
                           std::string_view standingRun, std::size_t namesInMemory)
    : file_(file),
      exclusions_(exclusions),
      nights_(nights),
      standingRun_(isRun(standingRun) ? standingRun : std::string_view()),
      namesInMemory_(namesInMemory) {}

// The prefix is the table alias with its dot, "n.", or empty where night stands alone. The outer
// brackets let callers put AND or NOT before the condition.
std::string RankingQuery::counted(std::string_view prefix) const {
  const std::string state = std::string(prefix) + "state";
  if (nights_ == Nights::WithPending) return "(" + state + " IN ('done', 'pending'))";
  if (standingRun_.empty()) return "(" + state + " = 'done')";
  // The identity is checked to be hexadecimal digits alone.
  return "(" + state + " = 'done' OR (" + state + " = 'pending' AND " + std::string(prefix) +
         "run = '" + standingRun_ + "'))";
}

Rankings RankingQuery::rank(const std::vector<std::optional<int>>& windows, std::size_t top,
                            int chartDays) {
  Rankings rankings;
  std::string first;
  {
    // Each end alone, so that each is one look in the index of state and date.
    Statement earliest(file_, "SELECT min(date) FROM night WHERE " + counted(""));
    earliest.step();
    first = earliest.text(0);
    earliest.reset();
    Statement latest(file_, "SELECT max(date) FROM night WHERE " + counted(""));
    latest.step();
    rankings.lastNight = latest.text(0);
    latest.reset();
  }
  const std::optional<CivilDate> last = CivilDate::parse(rankings.lastNight);
  // The windows get their final size before pointers to them go into ofDays; growing the vector
  // later would leave those pointers dangling.
  rankings.windows.resize(windows.size());
  std::vector<RankWindow*> ofDays;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    RankWindow& window = rankings.windows[i];
    window.days = windows[i];
    // Without a last night there is nothing to measure from, so a window gets its days and nothing
    // else.
    if (!last) continue;
    window.to = rankings.lastNight;
    // Both ends belong to the window: one of 7 days starts 6 days before the last night, and one
    // of 1 day is the last night's date alone.
    window.from = window.days ? last->plusDays(1 - *window.days).text() : first;
    if (window.days) {
      ofDays.push_back(&window);
    } else {
      fillAllTime(window, top);
    }
  }
  fillDays(ofDays, top);
  if (last && chartDays > 0) rankings.days = chart(rankings.lastNight, chartDays);
  return rankings;
}

void RankingQuery::fillDays(const std::vector<RankWindow*>& windows, std::size_t top) {
  if (windows.empty()) return;
  // One pass over the nights of the widest window gives every window its
  // sums; the board's past counts for all time alone. ?1 is the widest
  // window's first date, ?2 the last night's, ?3 on each window's first.
  std::string from = windows.front()->from;
  std::string nights = "SELECT ";
  std::string sums;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Dates are kept as year, month and day with leading zeros, so comparing them as text, here
    // and in SQL, puts them in order of time.
    from = std::min(from, windows[i]->from);
    const std::string at = "?" + std::to_string(i + 3);
    nights += (i > 0 ? ", " : "") + ("count(*) FILTER (WHERE date >= " + at + ")");
    sums += ", sum(CASE WHEN n.date >= " + at + " THEN d.count ELSE 0 END)";
  }
  const std::string where = " WHERE n.past = 0 AND n.date BETWEEN ?1 AND ?2 AND " + counted("n.");
  nights += " FROM night n" + where;
  const auto bind = [&](Statement& statement) {
    statement.bind(1, from).bind(2, windows.front()->to);
    for (std::size_t i = 0; i < windows.size(); ++i)
      statement.bind(static_cast<int>(i + 3), windows[i]->from);
  };

  Statement countNights(file_, nights);
  bind(countNights);
  countNights.step();
  for (std::size_t i = 0; i < windows.size(); ++i)
    windows[i]->nights = static_cast<std::uint64_t>(countNights.integer(static_cast<int>(i)));
  countNights.reset();

  // Each name's sums, a window each, give the windows' figures and top names.
  std::vector<TopNames> best(windows.size(), TopNames(top));
  // Adds one name to every window in which it has downloads. A name whose downloads are all older
  // than a window has the sum 0 there, and is neither distinct nor ranked in it. An excluded name
  // is left out of the download figures too, not just of the top.
  const auto offer = [&](std::string_view name, const std::int64_t* counts) {
    if (!exclusions_.empty() && exclusions_.excludes(name)) return;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (counts[i] <= 0) continue;
      windows[i]->downloads += static_cast<std::uint64_t>(counts[i]);
      ++windows[i]->distinct;
      best[i].offer(static_cast<std::uint64_t>(counts[i]), name);
    }
  };
  Statement rows(file_,
                 "SELECT n.date, d.name, d.count FROM night n JOIN download d ON "
                 "d.night = n.id" +
                     where);
  // This statement has only ?1 and ?2, so the helper that also binds each window's first date does
  // not fit it.
  rows.bind(1, from).bind(2, windows.front()->to);
  // A false return has offered nothing, so the windows' figures are still untouched and the
  // grouped query can fill them without counting a name twice.
  if (!sumInMemory(rows, windows, offer)) {
    // Too many names to hold: SQLite groups them, on the disk if it must.
    Statement grouped(file_, "SELECT d.name" + sums +
                                 " FROM night n JOIN download d ON d.night = n.id" + where +
                                 " GROUP BY d.name");
    bind(grouped);
    std::vector<std::int64_t> row(windows.size());
    while (grouped.step()) {
      // The sums follow the name.
      for (std::size_t i = 0; i < windows.size(); ++i)
        row[i] = grouped.integer(static_cast<int>(i + 1));
      offer(grouped.text(0), row.data());
    }
  }
  for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->top = best[i].ranked();
}

// Sums the rows by name and window, and offers the names only after the last row. The sums lie in
// one vector, a stretch of width for each name: with 3 windows, the third name found has sums 6 to
// 8. Returns false, with rows reset, when the names do not fit.
bool RankingQuery::sumInMemory(
    Statement& rows, const std::vector<RankWindow*>& windows,
    const std::function<void(std::string_view, const std::int64_t*)>& offer) {
  const std::size_t width = windows.size();
  std::unordered_map<std::string, std::size_t> slots;  // a name's first sum in sums
  std::vector<std::int64_t> sums;
  std::string name;
  while (rows.step()) {
    name.assign(rows.text(1));
    auto found = slots.find(name);
    if (found == slots.end()) {
      // Only a new name can meet the limit: with room for 1000, rows of known names go on being
      // added, and the 1001st name gives up.
      if (slots.size() == namesInMemory_) {
        rows.reset();
        return false;
      }
      // The map holds an index, not a pointer, because the resize may move the sums.
      found = slots.emplace(name, sums.size()).first;
      sums.resize(sums.size() + width, 0);
    }
    const std::string_view date = rows.text(0);
    const std::int64_t count = rows.integer(2);
    for (std::size_t i = 0; i < width; ++i) {
      // The query already keeps rows between the widest window's start and the last night, so only
      // each window's own start is left to test.
      if (date >= windows[i]->from) sums[found->second + i] += count;
    }
  }
  for (const auto& [named, slot] : slots) offer(named, &sums[slot]);
  return true;
}

// Fills a window that reaches back to the first night. A name with a total of 10, of which 3 came
// from a pending night that does not count, is ranked with 7. Most names have no such downloads;
// their sum is NULL, and coalesce makes it 0 so that the total survives.
void RankingQuery::fillAllTime(RankWindow& window, std::size_t top) {
  Statement countNights(file_, "SELECT count(*) FROM night WHERE " + counted(""));
  countNights.step();
  window.nights = static_cast<std::uint64_t>(countNights.integer(0));
  countNights.reset();
  // The totals hold every night recorded; a pending night that does not count
  // is taken off again.
  Statement rows(file_,
                 nights_ == Nights::WithPending
                     ? "SELECT name, count FROM total"
                     : "SELECT t.name, t.count - coalesce((SELECT sum(d.count) FROM download d "
                       "WHERE d.night IN (SELECT id FROM night WHERE NOT " +
                           counted("") + ") AND d.name = t.name), 0) FROM total t");
  TopNames best(top);
  while (rows.step()) {
    const std::int64_t downloads = rows.integer(1);
    // A name known only from nights that do not count comes down to 0 here and is no part of the
    // figures.
    if (downloads <= 0) continue;
    const std::string_view name = rows.text(0);
    if (!exclusions_.empty() && exclusions_.excludes(name)) continue;
    window.downloads += static_cast<std::uint64_t>(downloads);
    ++window.distinct;
    best.offer(static_cast<std::uint64_t>(downloads), name);
  }
  window.top = best.ranked();
}

// Needs a last night that parses and at least one day, both of which rank() has checked: the date
// is dereferenced and the chart's ends are read.
std::vector<DayDownloads> RankingQuery::chart(const std::string& lastNight, int days) {
  const CivilDate last = *CivilDate::parse(lastNight);
  std::vector<DayDownloads> chart;
  // Every day gets an entry, oldest first, so days without a night show zeros and the binary
  // search below finds its dates in order. For 3 days the offsets are -2, -1 and 0.
  for (int i = days - 1; i >= 0; --i) chart.push_back({last.plusDays(-i).text(), 0, 0});
  const auto dayOf = [&](std::string_view date) -> DayDownloads* {
    const auto found =
        std::lower_bound(chart.begin(), chart.end(), date,
                         [](const DayDownloads& day, std::string_view d) { return day.date < d; });
    return found != chart.end() && found->date == date ? &*found : nullptr;
  };
  // A row per night: its downloads are summed in its own rows of the
  // download table (in their key's order), and the nights of a day here, so
  // that no grouping sorts them.
  Statement nights(file_,
                   "SELECT n.date, (SELECT sum(d.count) FROM download d WHERE d.night = n.id) "
                   "FROM night n WHERE n.past = 0 AND n.date BETWEEN ?1 AND ?2 AND " +
                       counted("n."));
  nights.bind(1, chart.front().date).bind(2, chart.back().date);
  while (nights.step()) {
    DayDownloads* day = dayOf(nights.text(0));
    if (day == nullptr) continue;
    ++day->nights;
    // A night's sum includes excluded names, so with exclusions it is left aside and the second
    // query adds the downloads name by name. The nights are counted here in both cases, even one
    // whose names are all excluded.
    if (exclusions_.empty()) day->downloads += static_cast<std::uint64_t>(nights.integer(1));
  }
  if (!exclusions_.empty()) {
    Statement rows(file_,
                   "SELECT n.date, d.name, d.count FROM night n JOIN download d ON d.night = n.id "
                   "WHERE n.past = 0 AND n.date BETWEEN ?1 AND ?2 "
                   "AND " +
                       counted("n."));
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
