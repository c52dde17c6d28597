// RunDownloads is the one place where a run, or the check, wires who takes each
// recognised download, in this order: the report, the run's DownloadTotal, the
// warnings about names. The scan hands every name to sink(); an output that
// joins them is added to the list here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "download/DownloadList.h"
#include "download/DownloadSink.h"
#include "run/NameWarnings.h"

namespace quillbay {

class RunDownloads {
 public:
  // report, when given, and total must outlive this; total rises by one for
  // each name, after the report took it. warn takes each warning line.
  RunDownloads(DownloadSink* report, std::uint64_t& total, NameWarnings::Warn warn)
      : total_(total), names_(std::move(warn)) {
    if (report != nullptr) list_.add(*report);
    list_.add(total_);
    list_.add(names_);
  }
  RunDownloads(const RunDownloads&) = delete;
  RunDownloads& operator=(const RunDownloads&) = delete;

  // What the scan hands the names to.
  DownloadSink& sink() { return list_; }
  // Another consumer, after those above; it must outlive this.
  void add(DownloadSink& consumer) { list_.add(consumer); }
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

  DownloadList list_;
  Total total_;
  NameWarnings names_;
};

}  // namespace quillbay
