// RecordingOutput is the test double for a ledger output that is not a file
// (a store whose rows wait for the ledger's word): it records each call as a
// line ("prepare <run>", "put", "stands <mark>", "settle <run>", "finish
// stood"), and its put() can be made to fail or to run a hook first.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Failure.h"
#include "ledger/LedgerOutput.h"

namespace quillbay {

class RecordingOutput final : public LedgerOutput {
 public:
  explicit RecordingOutput(std::string key) : key_(std::move(key)) {}

  std::string key() const override { return key_; }
  std::string prepare(std::string_view run) override {
    calls.push_back("prepare " + std::string(run));
    return "run=" + std::string(run);
  }
  void put() override {
    calls.push_back("put");
    if (beforePut) beforePut();
    if (failPut) throw Failure("put " + key_, "refused on purpose");
  }
  bool stands(std::string_view mark) override {
    calls.push_back("stands " + std::string(mark));
    return false;
  }
  void settle(std::string_view stoodRun) override {
    calls.push_back("settle " + std::string(stoodRun));
  }
  // Its rows wait for QUILLBAY.POS to name their run.
  bool awaitsStoodRun() const override { return true; }
  void finish(bool stood) override { calls.push_back(stood ? "finish stood" : "finish thrown"); }

  std::vector<std::string> calls;
  bool failPut = false;
  std::function<void()> beforePut;

 private:
  std::string key_;
};

}  // namespace quillbay
