/*
 * Turns the counts of one scan into a RunStats::Log entry. Both public adders fill in the names
 * and the path, then hand the entry to add, which copies the figures and raises the run's total.
 */
#include "run/RunStats.h"

#include <utility>

#include "host/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

void RunStats::addLog(const BoardFile& file, const std::string& extension,
                      const ActivityLog::Counts& counts, std::uint64_t excluded) {
  Log log;
  log.extension = extension;
  log.dosName = file.found == BoardFile::Found::Refused ? file.given : file.dos.text();
  log.path = file.hostPath;
  add(std::move(log), counts, excluded);
}

void RunStats::addPredecessor(FileSystem& files, const std::string& extension, const DosName& file,
                              const ActivityLog::Counts& counts, std::uint64_t excluded) {
  Log log;
  log.extension = extension;
  log.dosName = file.text();
  log.predecessor = true;
  try {
    // The path is only for the summary: a Failure here leaves it empty and the entry is still
    // added.
    log.path = files.hostPath(file);
  } catch (const Failure&) {
  }
  add(std::move(log), counts, excluded);
}

void RunStats::add(Log log, const ActivityLog::Counts& counts, std::uint64_t excluded) {
  log.from = counts.from;
  log.to = counts.to;
  log.lines = counts.lines;
  // excluded must not exceed counts.downloads, or the unsigned difference wraps; 7 downloads with
  // 2 excluded list 5.
  log.downloads = counts.downloads - excluded;
  log.excluded = excluded;
  log.uploads = counts.uploads;
  log.nearMisses = counts.nearMisses;
  downloads += log.downloads;
  logs.push_back(std::move(log));
}

}  // namespace quillbay
