// Rankings are what the history says about the downloads of the board: for
// each window of days ending with the last night's date (or for all time), the
// nights it holds, its downloads, its distinct names and its most downloaded
// names with their ranks; and, for the bulletin's chart, the downloads of each
// day of a stretch. Names are in upper case, as the history groups them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillbay {

struct RankedName {
  std::uint64_t rank = 0;  // equal counts share a rank; the next rank skips (1, 2, 2, 4)
  std::string name;
  std::uint64_t downloads = 0;
};

struct RankWindow {
  std::optional<int> days;  // nothing for all time
  std::string from;         // "YYYY-MM-DD"; empty when the history holds no night
  std::string to;
  std::uint64_t nights = 0;
  std::uint64_t downloads = 0;
  std::uint64_t distinct = 0;
  std::vector<RankedName> top;  // most downloads first, then by name
};

struct DayDownloads {
  std::string date;  // "YYYY-MM-DD"
  std::uint64_t downloads = 0;
  std::uint64_t nights = 0;
};

struct Rankings {
  std::string lastNight;  // "YYYY-MM-DD"; empty when the history holds no night
  std::vector<RankWindow> windows;
  std::vector<DayDownloads> days;  // the chart's days, oldest first, when asked for
};

}  // namespace quillbay
