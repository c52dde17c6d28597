// Ledger owns what a board keeps from one run to the next: the lock that keeps
// two incremental runs of the board apart, QUILLBAY.POS (read once per run),
// the log positions, and the one commit that puts every output of a run in
// place and records the positions. LedgerOutput gives the commit's order and
// what a kill at any instant leaves. A plain run's ledger takes no lock and
// keeps no positions: its commit only puts the outputs in place, in order.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/BoardDirectory.h"
#include "host/FileSystem.h"
#include "ledger/LedgerOutput.h"
#include "ledger/LogPositions.h"
#include "ledger/PositionFile.h"
#include "textio/BoardFile.h"

namespace quillbay {

class Ledger {
 public:
  // files and board must outlive the ledger.
  Ledger(FileSystem& files, BoardDirectory& board)
      : files_(files), board_(board), boardFiles_(files) {}
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // How an incremental ledger is opened.
  enum class Use {
    Run,   // the board is held, and the commit may write
    Look,  // for the check: no lock, and nothing is written or settled
  };

  // Makes this an incremental run's ledger: for a run, holds the board's
  // directory locked until the ledger ends; then reads QUILLBAY.POS, once.
  // Raises a Failure when another run holds the board too long or
  // QUILLBAY.POS cannot be read or is damaged (its reason then says that
  // deleting it starts afresh), and Interrupted on a stop signal.
  // historyHolds, asked only when QUILLBAY.POS cannot be read, tells whether
  // the board's history holds nights: the reason then says that deleting the
  // file takes their positions.
  void open(Use use = Use::Run, const std::function<bool()>& historyHolds = {});
  // Whether open() found QUILLBAY.POS.
  bool foundPositions() const { return found_; }
  // For a QUILLBAY.POS that is missing, before settle(): the positions of text,
  // QUILLBAY.POS's text as the board's history recorded it with its last
  // night (the pending lines of its run, when it has them). For a night still
  // pending, settle() decides by those lines whether the night's work stood,
  // as for a killed run; a night that stands gives its new positions. Raises
  // as PositionFile::parse does.
  void takePositions(std::string_view text, bool pending);
  bool incremental() const { return incremental_; }
  // The board's directory, for the outputs that tell their marks by it.
  BoardDirectory& board() { return board_; }
  // The board's files, each made once by the name rules for the whole run.
  BoardFiles& boardFiles() { return boardFiles_; }

  // Adds an output that the commit puts in place; outputs are put in place in
  // the order added. output must outlive the ledger.
  void add(LedgerOutput& output);
  // Once every output is added, settles what a killed incremental run left
  // pending in QUILLBAY.POS (LedgerOutput) and sets the positions the run
  // begins from. Reads the first output recorded. Does nothing for a plain run;
  // a ledger opened to look settles nothing in its outputs.
  void settle();
  // From settle() on, the identity of the last run that kept an output
  // waiting for it (LedgerOutput::awaitsStoodRun) and whose work stood: a
  // killed run whose work stood, or the one QUILLBAY.POS names. Empty when
  // none did or QUILLBAY.POS is missing; nothing when QUILLBAY.POS was written
  // by an earlier version, which did not keep it.
  const std::optional<std::string>& standingRun() const { return standingRun_; }
  // The positions of an incremental run, from settle() on.
  LogPositions& positions() { return *positions_; }

  // During the commit, the marks of the outputs prepared so far, in order.
  const std::vector<OutputMark>& prepared() const { return commitLines_.pendingOutputs; }
  // The commit (LedgerOutput gives its steps). Raises when the first output
  // did not get in place: nothing of the run then stands. Returns a warning,
  // not prefixed, for each later step that failed once it stood.
  std::vector<std::string> commit();
  // Ends a run that does not reach its commit (a failure, a stop signal):
  // every output throws away what it made. Never raises.
  void abandon();

 private:
  // Replaces QUILLBAY.POS with the positions alone and the run that stood.
  void record(const std::vector<LogMark>& logs, const std::optional<std::string>& stoodRun);
  // Steps 1 and 2 of the commit: every output prepared, and for an incremental
  // run QUILLBAY.POS with the pending lines; returns what it holds.
  const PositionFile::Contents& prepare();
  // Step 3 for the first output, the moment the run's work stands; raises when
  // it did not get in place, with QUILLBAY.POS back as it was.
  void putFirst(const PositionFile::Contents& pending);

  FileSystem& files_;
  BoardDirectory& board_;
  BoardFiles boardFiles_;
  bool incremental_ = false;
  bool found_ = false;
  Use use_ = Use::Run;
  std::unique_ptr<BoardDirectory::Hold> hold_;
  PositionFile::Contents loaded_;
  std::vector<LedgerOutput*> outputs_;
  std::unique_ptr<LogPositions> positions_;
  std::optional<std::string> standingRun_;
  PositionFile::Contents commitLines_;  // QUILLBAY.POS while the outputs go in place
};

}  // namespace quillbay
