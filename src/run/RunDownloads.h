// RunDownloads is the one place where a run, or the check, wires who takes each
// recognised download, in this order: the report, the run's DownloadTotal, the
// warnings about names. The scan hands every name to sink(); an output that
// joins them is added to the list here. A name the run's exclusions match goes
// to none of these, only counted as excluded, and to the outputs that take
// every name (the history).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "download/DownloadList.h"
#include "download/DownloadSink.h"
#include "history/Exclusions.h"
#include "run/NameWarnings.h"

namespace quillbay {

class RunDownloads {
 public:
  // report, when given, and total must outlive this; total rises by one for
  // each name, after the report took it. warn takes each warning line.
  RunDownloads(DownloadSink* report, std::uint64_t& total, NameWarnings::Warn warn)
      : names_(std::move(warn)), route_(report, total, names_) {}
  RunDownloads(const RunDownloads&) = delete;
  RunDownloads& operator=(const RunDownloads&) = delete;

  // What the scan hands the names to.
  DownloadSink& sink() { return route_; }
  // Another consumer of the names not excluded, after those above; it must
  // outlive this.
  void add(DownloadSink& consumer) { route_.others.add(consumer); }
  // A consumer of every name, excluded ones too; it must outlive this.
  void addEveryName(DownloadSink& consumer) { route_.every.add(consumer); }
  // Leaves the names that exclusions match out of all but the consumers of
  // every name; exclusions must outlive this.
  void exclude(const Exclusions& exclusions) {
    route_.exclusions = exclusions.empty() ? nullptr : &exclusions;
  }
  // The names excluded since the last call.
  std::uint64_t takeExcluded() { return std::exchange(route_.excluded, 0); }
  // The log whose names follow, as the warnings name it.
  void setLog(std::string log) { names_.setLog(std::move(log)); }
  // Ends the warnings about names (NameWarnings::finish).
  void finish() { names_.finish(); }

 private:
  // Each name, in the order above: unless excluded, the report, the total,
  // the warnings and the others; then the consumers of every name. The fixed
  // consumers are called directly: this is the per-download path.
  class Route final : public DownloadSink {
   public:
    Route(DownloadSink* report, std::uint64_t& total, NameWarnings& names)
        : report_(report), total_(total), names_(names) {}
    void addName(std::string_view name) override {
      if (exclusions != nullptr && exclusions->excludes(name)) [[unlikely]] {
        ++excluded;
      } else {
        if (report_ != nullptr) report_->addName(name);
        ++total_;
        names_.addName(name);
        others.addName(name);
      }
      every.addName(name);
    }
    DownloadList every;
    DownloadList others;
    const Exclusions* exclusions = nullptr;
    std::uint64_t excluded = 0;

   private:
    DownloadSink* report_;
    std::uint64_t& total_;
    NameWarnings& names_;
  };

  NameWarnings names_;
  Route route_;
};

}  // namespace quillbay
