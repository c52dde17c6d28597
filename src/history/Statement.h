// Statement is one prepared SQL statement of the history's database: values
// bound by position, rows stepped through, the statement reset for its next
// use. A refusal of the database raises a Failure naming the database.
#pragma once

#include <cstdint>
#include <string_view>

struct sqlite3_stmt;

namespace quillbay {

class HistoryFile;

class Statement {
 public:
  // file must outlive the statement.
  Statement(HistoryFile& file, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Binds the value of parameter index (from 1); a text is copied.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  // Moves to the next row; false when there is none, and the statement is then
  // reset for its next use.
  bool step();
  // Runs a statement that returns no row, then resets it.
  void run();
  // Values of the current row, by column from 0. A text is valid until the next
  // step.
  std::int64_t integer(int column) const;
  std::string_view text(int column) const;
  bool isNull(int column) const;
  // Resets the statement and clears its bindings.
  void reset();

 private:
  HistoryFile& file_;
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace quillbay
