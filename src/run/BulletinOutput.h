// BulletinOutput is the bulletin as an output of the run's ledger: at the
// commit, once the history holds the night, the bulletin is written from the
// history's rankings into its new file, which then takes its place as the
// report does (ReplacedOutput), with the same safety.
#pragma once

#include <string>
#include <string_view>

#include "history/BulletinWriter.h"
#include "ledger/ReplacedOutput.h"
#include "run/BoardHistory.h"
#include "run/NightHistory.h"

namespace quillbay {

class BulletinOutput final : public LedgerOutput {
 public:
  // Every argument must outlive the output; place is the bulletin's name.
  BulletinOutput(const RankRequest& request, NightHistory& history, DosName place,
                 FileSystem& files, BoardDirectory& board)
      : request_(request),
        history_(history),
        writer_(files),
        file_("bulletin", writer_.file(), std::move(place), files, board) {}

  std::string key() const override { return file_.key(); }
  std::string prepare(std::string_view run) override {
    writer_.write(request_.bulletin, history_.rank(request_, BulletinWriter::kChartDays));
    return file_.prepare(run);
  }
  void put() override { file_.put(); }
  bool stands(std::string_view mark) override { return file_.stands(mark); }
  void settle(std::string_view stoodRun) override { file_.settle(stoodRun); }
  void finish(bool stood) override { file_.finish(stood); }

 private:
  const RankRequest& request_;
  NightHistory& history_;
  BulletinWriter writer_;
  ReplacedOutput file_;
};

}  // namespace quillbay
