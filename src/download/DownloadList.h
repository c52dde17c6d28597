// DownloadList hands each recognised download to every consumer on it, in the
// order they were added: the scan sees one sink, the run decides in one place
// who takes the names.
#pragma once

#include <string_view>
#include <vector>

#include "download/DownloadSink.h"

namespace quillbay {

class DownloadList final : public DownloadSink {
 public:
  DownloadList() = default;

  // consumer must outlive the list; it takes every name after those added
  // before it.
  void add(DownloadSink& consumer) { consumers_.push_back(&consumer); }
  void addName(std::string_view name) override {
    for (DownloadSink* consumer : consumers_) consumer->addName(name);
  }

 private:
  std::vector<DownloadSink*> consumers_;
};

}  // namespace quillbay
