// NightHistory is the history's part in one incremental run: it opens
// QUILLBAY.HIS for writing, settles the nights that killed runs left pending,
// takes every download of the night (excluded names too) and records the
// night as pending before the run's commit, then confirms it once the report
// stands, or takes it out when the report never got in place. A pending night
// stands when the positions in force are the ones it would leave: the run that
// recorded it then got its report in place, or it listed nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "download/DownloadSink.h"
#include "history/HistoryFile.h"
#include "history/NightRecorder.h"
#include "history/Rankings.h"
#include "host/Clock.h"
#include "host/FileSystem.h"
#include "host/StopFlag.h"
#include "run/BoardHistory.h"

namespace quillbay {

class NightHistory final : public DownloadSink {
 public:
  // files and stop must outlive the history.
  NightHistory(FileSystem& files, StopFlag& stop) : files_(files), stop_(stop) {}
  NightHistory(const NightHistory&) = delete;
  NightHistory& operator=(const NightHistory&) = delete;

  // The warning of a run whose positions come from the history.
  static constexpr std::string_view kPositionsFromHistory =
      "QUILLBAY.POS is missing: the positions that QUILLBAY.HIS recorded with its last night "
      "stand";

  // Whether the history of the current directory holds a night that stands;
  // false when there is none or it cannot be read. Never raises.
  static bool holdsNights(FileSystem& files);

  // Opens QUILLBAY.HIS for writing, creating it when missing. Raises a Failure
  // naming it when it is damaged, no database, or no regular file.
  void open();
  // The positions that the last standing night recorded; nothing when none.
  std::optional<std::string> lastPositions();
  // Confirms or takes out each pending night against inForce, QUILLBAY.POS's
  // text of the positions in force.
  void settle(const std::string& inForce);
  // Starts the night: reading is the clock reading of the report's header.
  void begin(const ClockReading& reading);
  // The log whose downloads follow, as the system names it ("ACTIVITY.001").
  void setLog(std::string_view log);
  void addName(std::string_view name) override;
  // Records the night as pending with positions, QUILLBAY.POS's text as the
  // night leaves it.
  void finish(const std::string& positions);
  // The rankings of request, this night counted.
  Rankings rank(const RankRequest& request, int chartDays);
  // The night's report stands: the night does too.
  void confirm();
  // The night's report did not get in place: the night is taken out. Never
  // raises; what it leaves pending, the next run settles.
  void abandon();

 private:
  FileSystem& files_;
  StopFlag& stop_;
  std::unique_ptr<HistoryFile> file_;
  std::unique_ptr<NightRecorder> night_;
  std::string run_;
  bool recording_ = false;  // between begin() and finish()
  bool pending_ = false;    // between finish() and confirm()
};

}  // namespace quillbay
