#include "scan/ActivityLog.h"

#include <optional>

namespace quillbay {

std::string ActivityLog::fileName(std::string_view extension) {
  std::string name = "ACTIVITY.";
  name += extension;
  return name;
}

ActivityLog::ActivityLog(FileSystem& files, StopFlag& stop, Progress& progress,
                         DownloadSink& downloads)
    : stop_(stop), progress_(progress), downloads_(downloads), reader_(files, stop) {}

ActivityLog::~ActivityLog() = default;

void ActivityLog::open(std::string_view extension) {
  name_ = fileName(extension);
  const Part whole;
  reader_.open(name_, whole.from, whole.limit);
  restart(whole);
}

void ActivityLog::open(const DosName& file, std::string_view name, const Part& part) {
  name_.assign(name);
  reader_.open(file, name_, part.from, part.limit);
  restart(part);
}

void ActivityLog::startAt(const Part& part) {
  reader_.startAt(part.from, part.limit);
  restart(part);
}

void ActivityLog::restart(const Part& part) {
  counts_ = Counts{};
  counts_.from = part.from;
  counts_.to = part.from;
  holdUnended_ = part.holdUnended;
}

void ActivityLog::scan() {
  counts_.bytes = reader_.size();
  progress_.show(name_);
  // A large log is read on threads, which tell no display before they wait: the
  // reader's first block, read here as a line read would, lets the status line
  // out first.
  if (!reader_.atEnd() && ParallelScan::worthIt(reader_, counts_.bytes, shape_)) {
    to_ = reader_.offset();
    ParallelScan(shape_).run(reader_, stop_, *this, holdUnended_);
    progress_.markDone();
    return;
  }
  // The end is tested before each read, so every line is examined, the last one
  // too, and a log without data (zero bytes, or a Ctrl-Z first) has no lines.
  // Most lines are had from the reader's block; the reader checks the stop at
  // every block it takes, and before it does, the lines examined reach the
  // counts and the progress in one batch. That batch also leaves `to` where the
  // data ended, or before a last line held back.
  for (;;) {
    while (const std::optional<std::string_view> line = reader_.readLineInBlock()) examine(*line);
    handOver(reader_.offset());
    if (reader_.atEnd()) break;
    const std::string_view line = reader_.readLine();
    if (holdUnended_ && reader_.lastLineUnended()) break;
    examine(line);
  }
  progress_.markDone();
}

void ActivityLog::take(const EntryMatcher::Verdict& verdict) {
  switch (verdict.kind) {
    case EntryMatcher::Kind::Entry:
      // The report may write, and show its own progress: the log's goes first.
      handOver(reader_.offset());
      downloads_.addName(verdict.name);
      ++counts_.downloads;
      break;
    case EntryMatcher::Kind::Upload:
      ++counts_.uploads;
      break;
    case EntryMatcher::Kind::NearMiss:
      ++counts_.nearMisses;
      break;
    case EntryMatcher::Kind::Other:
      break;
  }
}

void ActivityLog::handOver(std::uint64_t to) {
  counts_.lines += unshown_;
  counts_.to = to;
  progress_.advance(unshown_);
  unshown_ = 0;
}

void ActivityLog::lines(std::uint64_t lines, std::uint64_t uploads, std::uint64_t nearMisses,
                        std::uint64_t to) {
  unshown_ += lines;
  counts_.uploads += uploads;
  counts_.nearMisses += nearMisses;
  to_ = to;
}

void ActivityLog::entry(std::string_view name, std::uint64_t to) {
  ++unshown_;
  to_ = to;
  handOver(to);
  downloads_.addName(name);
  ++counts_.downloads;
}

void ActivityLog::close() { reader_.close(); }

}  // namespace quillbay
