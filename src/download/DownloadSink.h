// DownloadSink takes each download name that the scan of the activity logs
// recognises, in log order. It stands below both the scan, which hands the
// names out, and the outputs that take them (the report, the run's figures,
// the warnings about names), so that neither depends on the other.
#pragma once

#include <string_view>

namespace quillbay {

class DownloadSink {
 public:
  DownloadSink() = default;
  DownloadSink(const DownloadSink&) = delete;
  DownloadSink& operator=(const DownloadSink&) = delete;
  virtual ~DownloadSink() = default;

  // One recognised name, as the log wrote it; it may be empty. The text is
  // only valid during the call.
  virtual void addName(std::string_view name) = 0;
};

}  // namespace quillbay
