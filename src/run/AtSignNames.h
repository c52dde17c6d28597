// AtSignNames passes each recognised download name on to the next sink and
// warns, once per name, about a name that holds an "@": the host may take it as
// a display code, while the report keeps the name as it is. It looks only at
// recognised names, never at other lines.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "scan/DownloadSink.h"

namespace quillbay {

class AtSignNames final : public DownloadSink {
 public:
  using Warn = std::function<void(const std::string& line)>;

  // next, when given, must outlive this sink; nullptr passes the names nowhere.
  // warn takes each warning line, not escaped.
  AtSignNames(DownloadSink* next, Warn warn) : next_(next), warn_(std::move(warn)) {}

  // The log whose names follow, as the warnings name it.
  void setLog(std::string_view logName) { logName_.assign(logName); }
  void addName(std::string_view name) override {
    if (name.find('@') != std::string_view::npos) [[unlikely]]
      warnAbout(name);
    if (next_ != nullptr) next_->addName(name);
  }

 private:
  void warnAbout(std::string_view name);

  DownloadSink* next_;
  Warn warn_;
  std::string logName_;
  std::set<std::string, std::less<>> warned_;
};

}  // namespace quillbay
