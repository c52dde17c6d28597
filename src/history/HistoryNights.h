// HistoryNights settles the nights of the history against the commit of the
// run's outputs: a pending night stands once the outputs of its run stand, and
// is taken out, with its downloads, when they never got in place. Each change
// is made in the transaction that the caller holds. It also
// gives the positions that the last night left, which stand for a missing
// QUILLBAY.POS.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/HistoryFile.h"

namespace quillbay {

class HistoryNights {
 public:
  // file must outlive this object.
  explicit HistoryNights(HistoryFile& file) : file_(file) {}
  HistoryNights(const HistoryNights&) = delete;
  HistoryNights& operator=(const HistoryNights&) = delete;

  struct Pending {
    std::string run;        // the identity of the run that recorded it
    std::string positions;  // QUILLBAY.POS's text as the night would leave it
    bool operator==(const Pending&) const = default;
  };
  // The pending nights, oldest first.
  std::vector<Pending> pending();
  // The night of run stands: its outputs are in place.
  void confirm(std::string_view run);
  // The night of run never stood: it and its downloads are taken out.
  void discard(std::string_view run);
  // The positions recorded with the last night whose positions can stand:
  // one confirmed, or one pending whose positions hold the pending lines of
  // its run (by which it is told whether its work stood).
  struct Last {
    std::string positions;  // QUILLBAY.POS's text
    bool pending = false;
    bool operator==(const Last&) const = default;
  };
  // Nothing when there is no such night.
  std::optional<Last> lastNight();

 private:
  HistoryFile& file_;
};

}  // namespace quillbay
