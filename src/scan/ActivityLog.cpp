#include "scan/ActivityLog.h"

#include <optional>

namespace quillbay {

ActivityLog::ActivityLog(FileSystem& files, const StopFlag& stop, ProgressLine& logLine,
                         DownloadSink& downloads)
    : stop_(stop), logLine_(logLine), downloads_(downloads), reader_(files, stop) {}

void ActivityLog::open(std::string_view extension) {
  extension_.assign(extension);
  reader_.open("ACTIVITY." + extension_);
}

void ActivityLog::scan(std::uint64_t& downloadTotal) {
  logLine_.show(extension_);
  // The end is tested before each read, so every line is examined, the last one
  // too, and a log without data (zero bytes, or a Ctrl-Z first) has no lines.
  for (;;) {
    stop_.check();
    if (reader_.atEnd()) break;
    const std::string_view line = reader_.readLine();
    logLine_.tick();
    if (const std::optional<std::string_view> name = matcher_.examine(line)) {
      downloads_.addName(*name);
      ++downloadTotal;
    }
  }
  logLine_.markDone();
}

void ActivityLog::close() { reader_.close(); }

}  // namespace quillbay
