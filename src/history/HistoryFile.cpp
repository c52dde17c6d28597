#include "history/HistoryFile.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "history/Statement.h"
#include "host/Failure.h"

namespace quillbay {

namespace {

// The schema of user_version 1; the man page documents it.
constexpr const char* kSchema = R"sql(
CREATE TABLE night (
  id INTEGER PRIMARY KEY,
  date TEXT NOT NULL,
  time TEXT NOT NULL,
  past INTEGER NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('pending', 'done')),
  run TEXT NOT NULL,
  positions TEXT NOT NULL
);
CREATE INDEX night_state_date ON night (state, date);
CREATE TABLE log (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE download (
  night INTEGER NOT NULL REFERENCES night (id),
  name TEXT NOT NULL,
  log INTEGER NOT NULL REFERENCES log (id),
  count INTEGER NOT NULL,
  PRIMARY KEY (night, name, log)
) WITHOUT ROWID;
CREATE TABLE total (name TEXT PRIMARY KEY, count INTEGER NOT NULL) WITHOUT ROWID;
PRAGMA user_version = 1;
)sql";

constexpr int kPause = 10;  // milliseconds between looks at a busy database

// Refuses what is no regular file under path: the database is never reached
// through a link, and no FIFO or device is ever opened. Nothing there is fine.
void refuseOther(const std::string& path, const std::string& what, const char* role) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  if (error || status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::regular) {
    return;
  }
  const char* kind = status.type() == std::filesystem::file_type::symlink     ? "a symbolic link"
                     : status.type() == std::filesystem::file_type::directory ? "a directory"
                     : status.type() == std::filesystem::file_type::fifo      ? "a FIFO"
                                                                              : "a device";
  throw Failure(what, std::string(role) + " is " + kind + ", which is never opened", path);
}

// The system's file layer with one change: a relative name stays relative, so
// that the database and its journal are opened from the current directory (the
// board's) by their names there, never by a long absolute path, which an
// account working in a board below directories it may not search could not
// follow.
int keepName(sqlite3_vfs*, const char* name, int size, char* out) {
  const int length = static_cast<int>(std::strlen(name));
  if (length + 1 > size) return SQLITE_CANTOPEN;
  std::memcpy(out, name, static_cast<std::size_t>(length) + 1);
  return SQLITE_OK;
}

const char* boardFiles() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs copy = *sqlite3_vfs_find(nullptr);
    copy.zName = "quillbay-board";
    copy.xFullPathname = keepName;
    return copy;
  }();
  static const int registered = sqlite3_vfs_register(&vfs, 0);
  (void)registered;
  return vfs.zName;
}

}  // namespace

std::unique_ptr<HistoryFile> HistoryFile::openForReading(const std::string& path, StopFlag* stop) {
  const std::string what = "read " + std::string(kName);
  refuseOther(path, what, "it");
  refuseOther(path + std::string(kJournalSuffix), what, "its journal");
  std::error_code error;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return nullptr;
  return std::unique_ptr<HistoryFile>(new HistoryFile(path, false, stop));
}

std::unique_ptr<HistoryFile> HistoryFile::openForWriting(const std::string& path, StopFlag* stop) {
  const std::string what = "write " + std::string(kName);
  refuseOther(path, what, "it");
  refuseOther(path + std::string(kJournalSuffix), what, "its journal");
  return std::unique_ptr<HistoryFile>(new HistoryFile(path, true, stop));
}

HistoryFile::HistoryFile(const std::string& path, bool write, StopFlag* stop)
    : path_(std::filesystem::absolute(path).lexically_normal().string()),
      what_((write ? "write " : "read ") + std::string(kName)),
      stop_(stop) {
  const int flags = SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX |
                    (write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY);
  const int code = sqlite3_open_v2(path.c_str(), &database_, flags, boardFiles());
  if (code != SQLITE_OK) {
    // The handle is made even when the open fails; it holds the message.
    const std::string reason = sqlite3_errmsg(database_);
    sqlite3_close(database_);
    database_ = nullptr;
    throw Failure(what_, reason, path_);
  }
  try {
    sqlite3_extended_result_codes(database_, 1);
    sqlite3_busy_handler(database_, &HistoryFile::busy, this);
    exec("PRAGMA temp_store = FILE");
    if (write) {
      // A rollback journal, deleted at every commit; the commit is on the
      // disk before the run puts its outputs in place (the journal's removal
      // reaches it with the flush of the directory that the new QUILLBAY.POS
      // beside it brings).
      exec("PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL");
      Statement tables(*this, "SELECT count(*) FROM sqlite_schema");
      tables.step();
      const bool empty = tables.integer(0) == 0;
      tables.reset();
      if (empty) makeSchema();
    }
    checkSchema();
  } catch (...) {
    sqlite3_close(database_);
    database_ = nullptr;
    throw;
  }
}

HistoryFile::~HistoryFile() {
  if (database_ == nullptr) return;
  if (inTransaction()) sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(database_);
}

void HistoryFile::makeSchema() {
  begin();
  exec(kSchema);
  commit();
}

void HistoryFile::checkSchema() {
  Statement version(*this, "PRAGMA user_version");
  version.step();
  const std::int64_t found = version.integer(0);
  version.reset();
  if (found != kSchemaVersion) {
    throw Failure(what_,
                  "its schema is version " + std::to_string(found) + ", not " +
                      std::to_string(kSchemaVersion),
                  path_);
  }
  // Each table and column the queries use: a statement naming them all is
  // prepared, not run, and a damaged schema fails it.
  sqlite3_stmt* tables = nullptr;
  const int code = sqlite3_prepare_v2(
      database_,
      "SELECT n.id, n.date, n.time, n.past, n.state, n.run, n.positions, l.id, l.name, "
      "d.night, d.name, d.log, d.count, t.name, t.count "
      "FROM night n, log l, download d, total t LIMIT 0",
      -1, &tables, nullptr);
  sqlite3_finalize(tables);
  if (code == SQLITE_ERROR) throw Failure(what_, "its tables are not those of version 1", path_);
  if (code != SQLITE_OK) fail(code);
}

void HistoryFile::exec(const char* sql) {
  const int code = sqlite3_exec(database_, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) fail(code);
}

void HistoryFile::begin() { exec("BEGIN IMMEDIATE"); }

void HistoryFile::commit() { exec("COMMIT"); }

void HistoryFile::rollback() {
  if (inTransaction()) exec("ROLLBACK");
}

bool HistoryFile::inTransaction() const { return sqlite3_get_autocommit(database_) == 0; }

std::int64_t HistoryFile::lastRowId() const { return sqlite3_last_insert_rowid(database_); }

int HistoryFile::busy(void* self, int count) {
  const auto* file = static_cast<HistoryFile*>(self);
  if (file->stop_ != nullptr && file->stop_->pending() > 0) return 0;
  if (count * kPause >= kBusyMillis) return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(kPause));
  return 1;
}

void HistoryFile::fail(int code) {
  const int primary = code & 0xff;
  if (stop_ != nullptr && stop_->pending() > 0 &&
      (primary == SQLITE_BUSY || primary == SQLITE_INTERRUPT)) {
    throw Interrupted(stop_->pending());
  }
  std::string reason = sqlite3_errmsg(database_);
  if (primary == SQLITE_BUSY) {
    reason = "another process held it locked for " + std::to_string(kBusyMillis / 1000) +
             " seconds (" + reason + ")";
  } else if (code == SQLITE_READONLY_ROLLBACK) {
    reason = "a killed run left its journal, which the next incremental run rolls back";
  }
  throw Failure(what_, reason, path_);
}

}  // namespace quillbay
