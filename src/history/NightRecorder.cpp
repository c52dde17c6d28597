/*
 * Carries one night from counting to commit: begin() inserts its row, addName() counts under the
 * log that setLog() chose, and finish() flushes the counts, adds the totals and commits. Counts
 * reach store() whenever the table fills, so download rows are written throughout the night,
 * inside the caller's transaction.
 */
#include "history/NightRecorder.h"

namespace quillbay {

NightRecorder::NightRecorder(HistoryFile& file)
    : file_(file),
      counts_(
          [this](std::string_view name, int log, std::uint64_t count) { store(name, log, count); }),
      findLog_(file, "SELECT id FROM log WHERE name = ?1"),
      insertLog_(file, "INSERT INTO log (name) VALUES (?1)"),
      addDownload_(file,
                   "INSERT INTO download (night, name, log, count) VALUES (?1, ?2, ?3, ?4) "
                   "ON CONFLICT DO UPDATE SET count = count + excluded.count") {}

void NightRecorder::begin(const NightStamp& stamp) {
  Statement any(file_, "SELECT EXISTS (SELECT 1 FROM night)");
  any.step();
  const bool past = any.integer(0) == 0;
  any.reset();
  Statement insert(file_,
                   "INSERT INTO night (date, time, past, state, run, positions) "
                   "VALUES (?1, ?2, ?3, 'pending', '', '')");
  insert.bind(1, stamp.date).bind(2, stamp.time).bind(3, past ? 1 : 0).run();
  night_ = file_.lastRowId();
  // The ids are forgotten for each night, since the rollback of an abandoned one also takes back
  // the log rows it inserted.
  logs_.clear();
  logIds_.clear();
  // Index 0 exists from the start, so a name added before the caller's first setLog() has a log to
  // count under.
  setLog("");
}

void NightRecorder::setLog(std::string_view log) {
  for (std::size_t i = 0; i < logs_.size(); ++i) {
    if (logs_[i] == log) {
      logIndex_ = static_cast<int>(i);
      return;
    }
  }
  logs_.emplace_back(log);
  logIds_.push_back(0);
  logIndex_ = static_cast<int>(logs_.size() - 1);
}

std::int64_t NightRecorder::idOf(Statement& find, Statement& insert, std::string_view text) {
  if (find.bind(1, text).step()) {
    const std::int64_t id = find.integer(0);
    find.reset();
    return id;
  }
  insert.bind(1, text).run();
  return file_.lastRowId();
}

void NightRecorder::store(std::string_view name, int log, std::uint64_t count) {
  // 0 means not looked up yet; a log gets its row only when a count for it is stored.
  std::int64_t& logId = logIds_[static_cast<std::size_t>(log)];
  if (logId == 0) logId = idOf(findLog_, insertLog_, logs_[static_cast<std::size_t>(log)]);
  addDownload_.bind(1, night_)
      .bind(2, name)
      .bind(3, logId)
      .bind(4, static_cast<std::int64_t>(count))
      .run();
}

std::int64_t NightRecorder::finish(std::string_view run, std::string_view positions) {
  // The last counts must be in the download table before the totals are summed from it.
  counts_.handOver();
  // The night's totals join the others in one statement.
  Statement totals(file_,
                   "INSERT INTO total (name, count) SELECT name, sum(count) FROM download "
                   "WHERE night = ?1 GROUP BY name ON CONFLICT DO UPDATE SET count = count + "
                   "excluded.count");
  totals.bind(1, night_).run();
  Statement update(file_, "UPDATE night SET run = ?2, positions = ?3 WHERE id = ?1");
  update.bind(1, night_).bind(2, run).bind(3, positions).run();
  file_.commit();
  return night_;
}

void NightRecorder::abandon() {
  // Counts left in the table would otherwise be stored under the next night.
  counts_.clear();
  file_.rollback();
}

}  // namespace quillbay
