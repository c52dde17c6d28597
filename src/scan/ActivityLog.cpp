#include "scan/ActivityLog.h"

#include <string>
#include <string_view>

namespace quillbay {

ActivityLog::ActivityLog(FileSystem& files, RunContext& context, ReportWriter& report)
    : context_(context), report_(report), reader_(files) {}

void ActivityLog::open() { reader_.open("ACTIVITY." + context_.CurrentExtension); }

void ActivityLog::scan() {
  ProgressLine& progress = context_.logLine;
  progress.show(context_.CurrentExtension);
  // The end is tested before each read, so every line is examined, the last one
  // too, and a log without data (zero bytes, or a Ctrl-Z first) has no lines.
  while (!reader_.atEnd()) {
    const std::string_view line = reader_.readLineView();
    progress.tick();
    if (const std::optional<std::string_view> name = matcher_.examine(line)) {
      report_.addName(*name);
      ++context_.DownloadTotal;
    }
  }
  progress.markDone();
}

void ActivityLog::close() { reader_.close(); }

}  // namespace quillbay
