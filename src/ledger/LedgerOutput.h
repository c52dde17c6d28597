// LedgerOutput is one lasting output of a run (the report, and any other file
// or store that the board keeps) as the ledger's commit sees it. The ledger
// knows outputs only through this interface, so a new output joins a run by
// being added to its ledger, with no change here.
//
// The commit, in order, with the outputs in the order they were added:
//   1. prepare(run) on each: the output is made complete beside its place (a
//      new file written in full, rows written in a transaction marked pending
//      with run), and tells its mark;
//   2. QUILLBAY.POS is replaced by one that also holds, marked pending, the
//      run's identity, each output's key and mark, and the run's new positions;
//   3. put() on each: the output takes its place in one step;
//   4. QUILLBAY.POS is replaced by one that holds the new positions alone;
//   5. finish(true) on each output put in place (pending rows confirmed).
// The first output's put() is the moment the run's work stands: a failure
// before it ends in finish(false) on every output, QUILLBAY.POS back as it was,
// and the failure raised; a later output whose put() fails keeps its earlier
// version (a warning says so) while the run's positions are recorded. After a
// kill at any instant, the next run settles: when QUILLBAY.POS holds pending
// lines, the first output's stands() with its recorded mark decides whether
// the killed run's work stands (its positions then count; else the earlier
// ones do), and every output's settle() is told which run stood, if any. So a
// failed or killed run never advances the positions, and each download stands
// once across the outputs put in place.
//
// A mark is never the output's bytes alone (two nights may write the same
// bytes): a replaced file's mark also names the file it replaces, a store's
// rows carry the run's identity. The first output added must be one whose
// stands() can tell by itself (a file that is replaced), never a store whose
// rows wait for the ledger's word.
#pragma once

#include <string>
#include <string_view>

namespace quillbay {

class LedgerOutput {
 public:
  LedgerOutput() = default;
  LedgerOutput(const LedgerOutput&) = delete;
  LedgerOutput& operator=(const LedgerOutput&) = delete;
  virtual ~LedgerOutput() = default;

  // The output's name in QUILLBAY.POS: lower-case letters only ("report").
  virtual std::string key() const = 0;
  // Makes the output complete beside its place, belonging to run (16
  // hexadecimal digits); returns its mark: "name=value" fields separated by
  // single blanks, each name of lower-case letters and each value of digits,
  // lower-case letters and '-'. Raises when it cannot; nothing is then in
  // place.
  virtual std::string prepare(std::string_view run) = 0;
  // Puts the prepared output in place in one step. Raises when it did not get
  // there, the earlier version left as it was.
  virtual void put() = 0;
  // Whether the output in place is the one whose prepare() returned mark, in
  // an earlier run that was killed while it put its outputs in place. Reads
  // the output; false for a mark it cannot read.
  virtual bool stands(std::string_view mark) = 0;
  // At the start of an incremental run, what a killed run left pending is
  // settled: stoodRun is the identity of the killed run whose work stands
  // (empty when none), whose pending state is to be kept; every other pending
  // state is to be thrown away.
  virtual void settle(std::string_view stoodRun) = 0;
  // Whether what prepare() made waits for QUILLBAY.POS to name the run as the
  // last whose outputs stood (rows marked with the run, which stand from
  // then on). A run with such an output is named so once its work stands; a
  // run without one leaves the run named before.
  virtual bool awaitsStoodRun() const { return false; }
  // The end of this run's commit for this output: what prepare() made is kept
  // (stood) or thrown away. Never raises; a commit that failed, and a run that
  // failed or was stopped before its commit, end in finish(false).
  virtual void finish(bool stood) = 0;
};

}  // namespace quillbay
