#include "run/NightHistory.h"

#include <cstdio>
#include <random>

#include "history/CivilDate.h"
#include "history/HistoryNights.h"
#include "history/RankingQuery.h"
#include "host/Failure.h"

namespace quillbay {

namespace {

// An identity no other run shares: 64 bits from the system's random source.
std::string runIdentity() {
  std::random_device random;
  char text[24];
  std::snprintf(text, sizeof text, "%08x%08x", random(), random());
  return text;
}

}  // namespace

bool NightHistory::holdsNights(FileSystem& files) {
  try {
    const auto file = HistoryFile::openForReading(BoardHistory::path(files));
    return file != nullptr && HistoryNights(*file).holdsNights();
  } catch (const std::exception&) {
    return false;
  }
}

void NightHistory::open() {
  file_ = HistoryFile::openForWriting(BoardHistory::path(files_), &stop_);
  night_ = std::make_unique<NightRecorder>(*file_);
}

std::optional<std::string> NightHistory::lastPositions() {
  return HistoryNights(*file_).lastPositions();
}

void NightHistory::settle(const std::string& inForce) {
  HistoryNights nights(*file_);
  for (const HistoryNights::Pending& night : nights.pending()) {
    if (night.positions == inForce) {
      nights.confirm(night.run);
    } else {
      nights.discard(night.run);
    }
  }
}

void NightHistory::begin(const ClockReading& reading) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", reading.hour % 100, reading.minute % 100,
                reading.second % 100);
  run_ = runIdentity();
  night_->begin({CivilDate::of(reading).text(), time}, run_);
  recording_ = true;
}

void NightHistory::setLog(std::string_view log) {
  if (recording_) night_->setLog(log);
}

void NightHistory::addName(std::string_view name) {
  if (recording_) night_->addName(name);
}

void NightHistory::finish(const std::string& positions) {
  night_->finish(positions);
  recording_ = false;
  pending_ = true;
}

Rankings NightHistory::rank(const RankRequest& request, int chartDays) {
  return BoardHistory::rank(file_.get(), request, RankingQuery::Nights::WithPending, chartDays);
}

void NightHistory::confirm() {
  // The report stands: whatever happens now, the night is not taken out.
  pending_ = false;
  HistoryNights(*file_).confirm(run_);
}

void NightHistory::abandon() {
  try {
    if (recording_) night_->abandon();
    if (pending_) HistoryNights(*file_).discard(run_);
  } catch (const std::exception&) {
  }
  recording_ = false;
  pending_ = false;
}

}  // namespace quillbay
