// HistoryFile is QUILLBAY.HIS, the board's history of nights: an SQLite 3
// database beside QUILLBAY.DAT with a rollback journal that is removed at each
// commit, so no other file stays beside it. It is opened for reading (a
// ranking: nothing created, no lock of the board) or for writing (a run under
// the board lock), and its schema is made or checked at the open. Readers and
// the writer wait on each other with a bounded busy timeout that a stop signal
// ends. Every refusal raises a Failure naming QUILLBAY.HIS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/StopFlag.h"

struct sqlite3;

namespace quillbay {

class Statement;

class HistoryFile {
 public:
  static constexpr std::string_view kName = "QUILLBAY.HIS";
  // The journal SQLite keeps beside the database while a transaction writes.
  static constexpr std::string_view kJournalSuffix = "-journal";
  // The version of the schema in PRAGMA user_version.
  static constexpr int kSchemaVersion = 1;
  // How long a reader or the writer waits for the other, in milliseconds.
  static constexpr int kBusyMillis = 10000;

  // Opens the database at path for reading; null when no file is there. A
  // relative path is opened from the current directory, and so is its journal.
  // Raises when a link, a directory, a FIFO or a device stands under its name
  // or where its journal goes, when the file is no database of this schema, or
  // when it cannot be read. stop, when given, ends a wait for a writer (the open then raises
  // Interrupted) and must outlive the file.
  static std::unique_ptr<HistoryFile> openForReading(const std::string& path,
                                                     StopFlag* stop = nullptr);
  // Opens the database at path for writing, creating it with its schema when
  // missing. Raises as openForReading does.
  static std::unique_ptr<HistoryFile> openForWriting(const std::string& path,
                                                     StopFlag* stop = nullptr);
  HistoryFile(const HistoryFile&) = delete;
  HistoryFile& operator=(const HistoryFile&) = delete;
  ~HistoryFile();

  // Runs SQL statements that return nothing.
  void exec(const char* sql);
  // Starts a write transaction that holds the database's reserved lock;
  // commit() ends it, rollback() or the destruction throws it away.
  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;
  // The rowid of the last insert.
  std::int64_t lastRowId() const;

  sqlite3* handle() const { return database_; }

  // Raises the Failure for an SQLite result code of this database, or
  // Interrupted when a stop signal ended a wait.
  [[noreturn]] void fail(int code);

 private:
  HistoryFile(const std::string& path, bool write, StopFlag* stop);
  void makeSchema();
  void checkSchema();
  static int busy(void* self, int count);

  sqlite3* database_ = nullptr;
  std::string path_;  // absolute, as failures name it
  std::string what_;  // "read QUILLBAY.HIS" or "write QUILLBAY.HIS"
  StopFlag* stop_;
};

}  // namespace quillbay
