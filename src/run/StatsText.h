// StatsText words the summary of --stats: a small table, whose names are
// escaped as the run's messages are (bytes outside printable ASCII as \xHH),
// or one JSON object in plain ASCII whose strings carry the names faithfully:
// a DOS name or an extension decoded from code page 437, a host path as UTF-8
// where it is well-formed and each other byte as U+FFFD.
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
