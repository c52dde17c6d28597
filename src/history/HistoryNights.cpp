/*
 * Settles pending nights through SQL on the file's tables and keeps nothing in memory between
 * calls. pending() lists the runs still open, and confirm() or discard() closes one by its run
 * identity; both touch pending rows alone, so a night already done stays as it is.
 */
#include "history/HistoryNights.h"

#include "history/Statement.h"

namespace quillbay {

std::vector<HistoryNights::Pending> HistoryNights::pending() {
  Statement pending(file_, "SELECT run, positions FROM night WHERE state = 'pending' ORDER BY id");
  std::vector<Pending> nights;
  while (pending.step())
    nights.push_back({std::string(pending.text(0)), std::string(pending.text(1))});
  return nights;
}

void HistoryNights::confirm(std::string_view run) {
  Statement done(file_, "UPDATE night SET state = 'done' WHERE run = ?1 AND state = 'pending'");
  done.bind(1, run).run();
}

void HistoryNights::discard(std::string_view run) {
  // The order matters: the totals go down first, while the download rows that say by how much
  // still exist, then the downloads, which are found through their night, and the night last. A
  // total of 5 to which this run brought 2 becomes 3; one brought to 0 is deleted at the end.
  Statement totals(file_,
                   "UPDATE total SET count = count - (SELECT sum(d.count) FROM download d "
                   "JOIN night n ON n.id = d.night WHERE n.run = ?1 AND n.state = 'pending' "
                   "AND d.name = total.name) WHERE name IN (SELECT d.name FROM download d "
                   "JOIN night n ON n.id = d.night WHERE n.run = ?1 AND n.state = 'pending')");
  totals.bind(1, run).run();
  Statement downloads(file_,
                      "DELETE FROM download WHERE night IN "
                      "(SELECT id FROM night WHERE run = ?1 AND state = 'pending')");
  downloads.bind(1, run).run();
  Statement nights(file_, "DELETE FROM night WHERE run = ?1 AND state = 'pending'");
  nights.bind(1, run).run();
  file_.exec("DELETE FROM total WHERE count <= 0");
}

std::optional<HistoryNights::Last> HistoryNights::lastNight() {
  Statement last(file_,
                 "SELECT positions, state = 'pending' FROM night WHERE state = 'done' OR "
                 "instr(positions, '\r\npending run=') > 0 OR positions LIKE 'pending run=%' "
                 "ORDER BY id DESC LIMIT 1");
  if (!last.step()) return std::nullopt;
  Last night{std::string(last.text(0)), last.integer(1) != 0};
  last.reset();
  return night;
}

}  // namespace quillbay
