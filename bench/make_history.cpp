// make_history writes a history of nights for the benchmarks: make_history
// FILE NIGHTS NAMES [POOL]: NIGHTS nights, one a day up to today, each with
// NAMES distinct names drawn from a pool of POOL (2000 by default), each
// downloaded 1 to 4 times from ACTIVITY.001. The first night is the board's
// past. The same arguments give the same rows.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "history/CivilDate.h"
#include "history/HistoryFile.h"
#include "history/Statement.h"

int main(int argc, char** argv) {
  using namespace quillbay;
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: make_history FILE NIGHTS NAMES [POOL]\n");
    return 2;
  }
  const int nights = std::atoi(argv[2]);
  const int names = std::atoi(argv[3]);
  const int pool = argc == 5 ? std::atoi(argv[4]) : 2000;
  if (nights < 1 || names < 1 || pool < names) {
    std::fprintf(stderr, "make_history: NIGHTS and NAMES from 1, POOL at least NAMES\n");
    return 2;
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  ClockReading today;
  today.year = local->tm_year + 1900;
  today.month = local->tm_mon + 1;
  today.day = local->tm_mday;
  const CivilDate last = CivilDate::of(today);

  auto file = HistoryFile::openForWriting(argv[1]);
  file->exec("PRAGMA synchronous = OFF");
  file->begin();
  std::vector<std::string> pooled;
  for (int i = 1; i <= pool; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "FILE%04d.ZIP", i);
    pooled.emplace_back(text);
  }
  file->exec("INSERT INTO log (id, name) VALUES (1, 'ACTIVITY.001')");
  Statement night(*file,
                  "INSERT INTO night (id, date, time, past, state, run, positions) "
                  "VALUES (?1, ?2, '23:59:00', ?3, 'done', ?4, '')");
  Statement download(*file,
                     "INSERT INTO download (night, name, log, count) VALUES (?1, ?2, 1, ?3)");
  std::vector<std::int64_t> totals(static_cast<std::size_t>(pool) + 1, 0);
  std::vector<int> order(static_cast<std::size_t>(pool));
  std::uint64_t random = 88172645463325252ULL;
  const auto next = [&] {
    random ^= random << 13;
    random ^= random >> 7;
    random ^= random << 17;
    return random;
  };
  for (int n = 1; n <= nights; ++n) {
    night.bind(1, n)
        .bind(2, last.plusDays(n - nights).text())
        .bind(3, n == 1 ? 1 : 0)
        .bind(4, std::to_string(n))
        .run();
    // NAMES distinct names: a partial shuffle of the pool.
    for (int i = 0; i < pool; ++i) order[static_cast<std::size_t>(i)] = i + 1;
    for (int i = 0; i < names; ++i) {
      const auto j = static_cast<std::size_t>(i) + next() % static_cast<std::uint64_t>(pool - i);
      std::swap(order[static_cast<std::size_t>(i)], order[j]);
      const int id = order[static_cast<std::size_t>(i)];
      const auto count = static_cast<std::int64_t>(1 + next() % 4);
      download.bind(1, n).bind(2, pooled[static_cast<std::size_t>(id - 1)]).bind(3, count).run();
      totals[static_cast<std::size_t>(id)] += count;
    }
  }
  Statement total(*file, "INSERT INTO total (name, count) VALUES (?1, ?2)");
  for (int i = 1; i <= pool; ++i) {
    if (totals[static_cast<std::size_t>(i)] > 0)
      total.bind(1, pooled[static_cast<std::size_t>(i - 1)])
          .bind(2, totals[static_cast<std::size_t>(i)])
          .run();
  }
  file->commit();
  return 0;
}
