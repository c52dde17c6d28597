// DownloadSink takes each download name that the scan of the activity logs
// recognises, in log order; the report writer is the one the run uses.
#pragma once

#include <string_view>

namespace quillbay {

class DownloadSink {
 public:
  DownloadSink() = default;
  DownloadSink(const DownloadSink&) = delete;
  DownloadSink& operator=(const DownloadSink&) = delete;
  virtual ~DownloadSink() = default;

  // One recognised name; it may be empty. The text is only valid during the call.
  virtual void addName(std::string_view name) = 0;
};

}  // namespace quillbay
