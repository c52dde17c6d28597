#include "run/NightHistory.h"

#include <cstdio>

#include "history/CivilDate.h"
#include "history/HistoryNights.h"
#include "history/RankingQuery.h"
#include "ledger/PositionFile.h"

namespace quillbay {

namespace {

// QUILLBAY.POS's text of logs: what a night records, and what it is compared by.
std::string positionsText(const std::vector<LogMark>& logs) {
  PositionFile::Contents contents;
  contents.logs = logs;
  return PositionFile::format(contents);
}

}  // namespace

bool NightHistory::holdsNights(FileSystem& files) {
  try {
    const auto file = HistoryFile::openForReading(BoardHistory::path(files));
    return file != nullptr && HistoryNights(*file).lastNight().has_value();
  } catch (const std::exception&) {
    return false;
  }
}

void NightHistory::open() {
  file_ = HistoryFile::openForWriting(BoardHistory::path(files_), &stop_);
  night_ = std::make_unique<NightRecorder>(*file_);
}

std::optional<HistoryNights::Last> NightHistory::lastNight() {
  return HistoryNights(*file_).lastNight();
}

void NightHistory::begin(const ClockReading& reading) {
  file_->begin();
  const std::optional<std::string>& standing = ledger_.standingRun();
  const std::string inForce = positionsText(ledger_.positions().settled());
  HistoryNights nights(*file_);
  for (const HistoryNights::Pending& night : nights.pending()) {
    const bool stood =
        standing ? !standing->empty() && night.run == *standing : night.positions == inForce;
    if (stood) {
      nights.confirm(night.run);
    } else {
      nights.discard(night.run);
    }
  }
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", reading.hour % 100, reading.minute % 100,
                reading.second % 100);
  night_->begin({CivilDate::of(reading).text(), time});
  recording_ = true;
}

void NightHistory::setLog(std::string_view log) {
  if (recording_) night_->setLog(log);
}

void NightHistory::addName(std::string_view name) {
  if (recording_) night_->addName(name);
}

std::string NightHistory::prepare(std::string_view run) {
  run_.assign(run);
  // The night keeps QUILLBAY.POS's text as the run's pending lines leave it,
  // the first output's mark among them: should QUILLBAY.POS be lost, the
  // ledger tells by them whether the night's work stood.
  PositionFile::Contents lines;
  lines.logs = ledger_.positions().settled();
  lines.pendingRun = run;
  lines.pendingKeep = true;
  lines.pendingOutputs = ledger_.prepared();
  lines.pendingLogs = ledger_.positions().recorded();
  const std::int64_t night = night_->finish(run, PositionFile::format(lines));
  recording_ = false;
  pending_ = true;
  return "night=" + std::to_string(night);
}

Rankings NightHistory::rank(const RankRequest& request, int chartDays) {
  return BoardHistory::rank(file_.get(), request, RankingQuery::Nights::WithPending, chartDays);
}

void NightHistory::finish(bool stood) {
  // A failure here leaves the night pending, which the next run settles.
  try {
    // A night that stood stays pending until the next run confirms it.
    if (recording_) night_->abandon();
    if (pending_ && !stood) {
      file_->begin();
      HistoryNights(*file_).discard(run_);
      file_->commit();
    }
  } catch (const std::exception&) {
  }
  recording_ = false;
  pending_ = false;
}

}  // namespace quillbay
