/*
 * Wraps one SQLite prepared statement: values are bound, step is called until it returns false,
 * and columns are read only after a step that returned true. Error codes from preparing, binding
 * and stepping go to the file's fail.
 */
#include "history/Statement.h"

#include <sqlite3.h>

#include "history/HistoryFile.h"

namespace quillbay {

Statement::Statement(HistoryFile& file, std::string_view sql) : file_(file) {
  const int code = sqlite3_prepare_v3(file.handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (code != SQLITE_OK) file_.fail(code);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::bind(int index, std::int64_t value) {
  const int code = sqlite3_bind_int64(statement_, index, value);
  if (code != SQLITE_OK) file_.fail(code);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  const int code = sqlite3_bind_text64(statement_, index, text.data(), text.size(),
                                       SQLITE_TRANSIENT, SQLITE_UTF8);
  if (code != SQLITE_OK) file_.fail(code);
  return *this;
}

bool Statement::step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  // Done and error both reset the statement, with the code saved first, so it can be stepped
  // again; its bindings stay until they are replaced or reset() clears them.
  sqlite3_reset(statement_);
  if (code != SQLITE_DONE) file_.fail(code);
  return false;
}

void Statement::run() {
  while (step()) {
  }
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string_view Statement::text(int column) const {
  // Fetched before the byte count, since this call may convert the value and the count must be
  // that of the converted text.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (bytes == nullptr) return {};
  return {bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

void Statement::reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

}  // namespace quillbay
