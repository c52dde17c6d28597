// NameWarnings warns about downloaded names that what shows the report may act
// on: a name holding an "@", which the host may take as a display code, and a
// name holding a control byte (ESC, BEL, any byte below 32), which a terminal
// may act on. The report keeps every name as the log wrote it. Each warning is
// given as the name is found, once per name, and at most kShown of each kind
// per run; finish() then says how many more there were. It keeps only the
// names it warned about.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "download/DownloadSink.h"

namespace quillbay {

class NameWarnings final : public DownloadSink {
 public:
  // The warnings of each kind that a run gives; the rest are counted.
  static constexpr std::size_t kShown = 20;
  enum class Kind { AtSign, Control };

  using Warn = std::function<void(const std::string& line)>;

  // warn takes each warning line, not escaped.
  explicit NameWarnings(Warn warn) : warn_(std::move(warn)) {}

  // Whether name calls for a warning of kind.
  static bool holds(Kind kind, std::string_view name);

  // The log whose names follow, as the warnings name it ("C:\BBS\ACTIVITY.002
  // (/bbs/activity.002)").
  void setLog(std::string log) { log_ = std::move(log); }
  void addName(std::string_view name) override {
    if (callsForWarning(name)) [[unlikely]]
      warnAbout(name);
  }
  // One line per kind with downloads that were not warned about, saying how
  // many; once per run.
  void finish();

 private:
  struct Given {
    std::vector<std::string> names;  // at most kShown
    std::uint64_t more = 0;          // downloads past those, not warned about
  };
  // Whether name holds an "@" or a byte below 32. Most names hold neither; the
  // test looks at eight bytes at a time.
  static bool callsForWarning(std::string_view name);
  void warnAbout(std::string_view name);

  Warn warn_;
  std::string log_;
  std::array<Given, 2> given_;
  bool finished_ = false;
};

}  // namespace quillbay
