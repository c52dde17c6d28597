#include "scan/ActivityLog.h"

#include <optional>

namespace quillbay {

std::string ActivityLog::fileName(std::string_view extension) {
  std::string name = "ACTIVITY.";
  name += extension;
  return name;
}

ActivityLog::ActivityLog(FileSystem& files, const StopFlag& stop, Progress& progress,
                         DownloadSink& downloads)
    : stop_(stop), progress_(progress), downloads_(downloads), reader_(files, stop) {}

void ActivityLog::open(std::string_view extension) {
  counts_ = Counts{};
  name_ = fileName(extension);
  reader_.open(name_);
}

void ActivityLog::scan() {
  counts_.bytes = reader_.size();
  progress_.show(name_);
  // The end is tested before each read, so every line is examined, the last one
  // too, and a log without data (zero bytes, or a Ctrl-Z first) has no lines.
  for (;;) {
    stop_.check();
    if (reader_.atEnd()) break;
    const std::string_view line = reader_.readLine();
    progress_.tick();
    ++counts_.lines;
    if (const std::optional<std::string_view> name = matcher_.examine(line)) {
      downloads_.addName(*name);
      ++counts_.downloads;
    }
  }
  progress_.markDone();
}

void ActivityLog::close() { reader_.close(); }

}  // namespace quillbay
