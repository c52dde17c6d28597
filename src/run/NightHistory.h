// NightHistory is the history's part in one incremental run, an output of the
// run's ledger: it opens QUILLBAY.HIS for writing, takes every download of the
// night (excluded names too) in one transaction, and at the ledger's commit
// records the night as pending with the run's identity and the positions the
// night leaves. The night stands once QUILLBAY.POS names its run as the last
// that stood; the next run's transaction, before its own night, confirms it
// then and takes it out with its downloads otherwise, so that at most one
// night is pending between runs. A QUILLBAY.POS of an earlier version names no
// run: a pending night then stands when the positions in force are the ones it
// left. Without QUILLBAY.POS no pending night stands, and the positions of the
// last night that stands are the run's.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "download/DownloadSink.h"
#include "history/HistoryFile.h"
#include "history/HistoryNights.h"
#include "history/NightRecorder.h"
#include "history/Rankings.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "ledger/Ledger.h"
#include "ledger/LedgerOutput.h"
#include "run/BoardHistory.h"

namespace quillbay {

class NightHistory final : public DownloadSink, public LedgerOutput {
 public:
  // The warning of a run whose positions come from the history.
  static constexpr std::string_view kPositionsFromHistory =
      "QUILLBAY.POS is missing: the positions that QUILLBAY.HIS recorded with its last night "
      "stand";

  // files, stop and ledger must outlive the history.
  NightHistory(FileSystem& files, StopFlag& stop, Ledger& ledger)
      : files_(files), stop_(stop), ledger_(ledger) {}
  NightHistory(const NightHistory&) = delete;
  NightHistory& operator=(const NightHistory&) = delete;

  // Whether the history of the current directory holds a night whose
  // positions can stand for QUILLBAY.POS; false when there is none or it
  // cannot be read. Never raises.
  static bool holdsNights(FileSystem& files);

  // Opens QUILLBAY.HIS for writing, creating it when missing. Raises a Failure
  // naming it when it is damaged, no database, or no regular file.
  void open();
  // The positions that the last night recorded (HistoryNights::lastNight);
  // nothing when none.
  std::optional<HistoryNights::Last> lastNight();
  // After the ledger settled: starts the night's transaction, settles in it
  // each night left pending, and starts the night; reading is the clock
  // reading of the report's header.
  void begin(const ClockReading& reading);
  // The log whose downloads follow, as the system names it ("ACTIVITY.001").
  void setLog(std::string_view log);
  void addName(std::string_view name) override;
  // The rankings of request, this night counted (once prepared).
  Rankings rank(const RankRequest& request, int chartDays);

  // The ledger's output "history"; its mark is the night's row ("night=12").
  std::string key() const override { return "history"; }
  std::string prepare(std::string_view run) override;
  void put() override {}
  bool awaitsStoodRun() const override { return true; }
  bool stands(std::string_view) override { return false; }
  void settle(std::string_view) override {}
  void finish(bool stood) override;

 private:
  FileSystem& files_;
  StopFlag& stop_;
  Ledger& ledger_;
  std::unique_ptr<HistoryFile> file_;
  std::unique_ptr<NightRecorder> night_;
  std::string run_;
  bool recording_ = false;  // between begin() and prepare()
  bool pending_ = false;    // between prepare() and finish()
};

}  // namespace quillbay
