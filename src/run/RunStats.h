// RunStats is what a run (or the run a check foresees) read and wrote, for the
// summary of --stats: its status, the report and, per log scanned, the bytes
// read and the counts of lines by kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/FileSystem.h"
#include "scan/ActivityLog.h"
#include "textio/BoardFile.h"

namespace quillbay {

struct RunStats {
  struct Log {
    std::string extension;   // as QUILLBAY.DAT gives it
    std::string dosName;     // "C:\BBS\ACTIVITY.001"
    std::string path;        // the host's path
    std::uint64_t from = 0;  // the byte offsets read
    std::uint64_t to = 0;
    std::uint64_t lines = 0;
    std::uint64_t downloads = 0;  // listed in the report
    std::uint64_t excluded = 0;   // left out by the exclusions
    std::uint64_t uploads = 0;
    std::uint64_t nearMisses = 0;
    // A file a rotation made of the log, read before it: dosName is its name
    // as the host spells it after the log's directory.
    bool predecessor = false;
  };

  // Adds the figures of a log's scan to logs and downloads: file's DOS name (as
  // given, where the rules refused it) and host path (empty where the host
  // could not say).
  // Of the log's downloads, excluded were left out by the exclusions.
  void addLog(const BoardFile& file, const std::string& extension,
              const ActivityLog::Counts& counts, std::uint64_t excluded = 0);
  // The same for a predecessor of the log of extension, the file that file
  // opens.
  void addPredecessor(FileSystem& files, const std::string& extension, const DosName& file,
                      const ActivityLog::Counts& counts, std::uint64_t excluded = 0);

  int status = 0;
  std::uint64_t downloads = 0;
  bool excluding = false;     // the run has exclusions: each log tells its excluded
  std::string reportDosName;  // empty until QUILLBAY.DAT gave the report's name
  std::string reportPath;
  std::uint64_t reportBytes = 0;  // of the report put in place (or foreseen); 0 for none
  double seconds = 0;
  std::vector<Log> logs;

 private:
  void add(Log log, const ActivityLog::Counts& counts, std::uint64_t excluded);
};

}  // namespace quillbay
