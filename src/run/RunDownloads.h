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
      : total_(total), names_(std::move(warn)), gate_(list_) {
    if (report != nullptr) list_.add(*report);
    list_.add(total_);
    list_.add(names_);
    every_.add(gate_);
  }
  RunDownloads(const RunDownloads&) = delete;
  RunDownloads& operator=(const RunDownloads&) = delete;

  // What the scan hands the names to.
  DownloadSink& sink() { return every_; }
  // Another consumer of the names not excluded, after those above; it must
  // outlive this.
  void add(DownloadSink& consumer) { list_.add(consumer); }
  // A consumer of every name, excluded ones too; it must outlive this.
  void addEveryName(DownloadSink& consumer) { every_.add(consumer); }
  // Leaves the names that exclusions match out of all but the consumers of
  // every name; exclusions must outlive this.
  void exclude(const Exclusions& exclusions) {
    gate_.exclusions = exclusions.empty() ? nullptr : &exclusions;
  }
  // The names excluded since the last call.
  std::uint64_t takeExcluded() { return std::exchange(gate_.excluded, 0); }
  // The log whose names follow, as the warnings name it.
  void setLog(std::string log) { names_.setLog(std::move(log)); }
  // Ends the warnings about names (NameWarnings::finish).
  void finish() { names_.finish(); }

 private:
  class Total final : public DownloadSink {
   public:
    explicit Total(std::uint64_t& total) : total_(total) {}
    void addName(std::string_view) override { ++total_; }

   private:
    std::uint64_t& total_;
  };

  class Gate final : public DownloadSink {
   public:
    explicit Gate(DownloadSink& next) : next_(next) {}
    void addName(std::string_view name) override {
      if (exclusions != nullptr && exclusions->excludes(name)) [[unlikely]] {
        ++excluded;
      } else {
        next_.addName(name);
      }
    }
    const Exclusions* exclusions = nullptr;
    std::uint64_t excluded = 0;

   private:
    DownloadSink& next_;
  };

  DownloadList list_;
  Total total_;
  NameWarnings names_;
  Gate gate_;
  DownloadList every_;
};

}  // namespace quillbay
