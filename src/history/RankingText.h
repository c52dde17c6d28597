// RankingText writes rankings for standard output: a small table for a person,
// one JSON object or CSV rows for a script. Names are code page 437 bytes: the
// JSON and the CSV carry them decoded to Unicode, the table with every byte
// that is no printable ASCII as \xHH.
#pragma once

#include <string>

#include "history/Rankings.h"

namespace quillbay {

class RankingText {
 public:
  RankingText() = delete;

  // {"last_night": "YYYY-MM-DD" or null, "windows": [{"days": 7 or null,
  // "from", "to", "nights", "downloads", "distinct", "top": [{"rank", "name",
  // "downloads"}, ...]}, ...]} and a line end.
  static std::string json(const Rankings& rankings);
  // "days,from,to,rank,name,downloads", then a row per ranked name.
  static std::string csv(const Rankings& rankings);
  // A heading line per window and a line per ranked name.
  static std::string table(const Rankings& rankings);
};

}  // namespace quillbay
