// StatsText words the summary of --stats: a small table, or one JSON object
// whose strings are escaped as the run's messages are (bytes outside printable
// ASCII as \xHH) and then for JSON, so the object is plain ASCII.
#pragma once

#include <string>

#include "run/RunStats.h"

namespace quillbay {

class StatsText {
 public:
  // Lines ending in LF.
  static std::string table(const RunStats& stats);
  // One line: {"status":0,"downloads":7,"report":{...},"seconds":0.12,"logs":[...]}.
  static std::string json(const RunStats& stats);
};

}  // namespace quillbay
