/*
 * Carries an incremental run's log positions over from the last run and moves them forward only
 * together with its outputs. open(), or takePositions() from a recorded text, fills loaded_;
 * settle() then decides whether pending work stood and builds positions_, which commit() reads, so
 * settle() must come before it. The commit keeps its pending contents in commitLines_, which
 * prepare() fills and putFirst() and the final record draw on. A plain run passes through the same
 * commit with the position steps skipped.
 */
#include "ledger/Ledger.h"

#include <optional>
#include <random>

#include "host/Failure.h"
#include "textio/Fingerprint.h"

namespace quillbay {

namespace {

// A run's identity: 64 random bits, in 16 hexadecimal digits.
std::string newRunIdentity() {
  std::random_device source;
  const std::uint64_t high = source();
  const std::uint64_t low = source();
  return Fingerprint::hex(high << 32 ^ low);
}

std::string failed(const Failure& failure) {
  return failure.operation() + " failed (" + failure.reason() + ")";
}

}  // namespace

void Ledger::open(Use use, const std::function<bool()>& historyHolds) {
  use_ = use;
  // The lock is taken before the read, so that the positions read cannot be those of a run still
  // at work.
  if (use == Use::Run) hold_ = board_.hold();
  incremental_ = true;
  std::optional<PositionFile::Contents> contents;
  try {
    contents = PositionFile::read(files_);
  } catch (const Failure&) {
    // The second read is made for the Failure it raises, which replaces the first; should it
    // succeed, the first is raised again.
    if (historyHolds && historyHolds()) PositionFile::read(files_, true);
    throw;
  }
  found_ = contents.has_value();
  if (contents) loaded_ = std::move(*contents);
}

void Ledger::takePositions(std::string_view text, bool pending) {
  PositionFile::Contents contents = PositionFile::parse(text);
  loaded_ = PositionFile::Contents();
  if (pending && contents.pending()) {
    loaded_ = std::move(contents);
  } else {
    // Without pending set, the night is taken as ended: its pending positions, when it has them,
    // become the plain ones, and settle() has no output to ask.
    loaded_.logs = std::move(contents.pending() ? contents.pendingLogs : contents.logs);
  }
  // No run is known to have stood but the one the pending lines may prove.
  loaded_.stoodRun = std::string();
}

void Ledger::add(LedgerOutput& output) { outputs_.push_back(&output); }

void Ledger::settle() {
  if (!incremental()) return;
  bool stood = false;
  if (loaded_.pending()) {
    const OutputMark& first = loaded_.pendingOutputs.front();
    for (LedgerOutput* output : outputs_) {
      // When no added output has the recorded key, stood remains false and the earlier positions
      // count.
      if (output->key() == first.key) stood = output->stands(first.mark);
    }
  }
  if (stood && loaded_.pendingKeep) {
    standingRun_ = loaded_.pendingRun;
  } else if (found_ || loaded_.stoodRun) {
    // May hold nothing, which is kept apart from an empty text and written back as it is.
    standingRun_ = loaded_.stoodRun;
  } else {
    standingRun_ = std::string();
  }
  if (use_ == Use::Run) {
    for (LedgerOutput* output : outputs_) output->settle(stood ? loaded_.pendingRun : "");
  }
  positions_ = std::make_unique<LogPositions>(files_, boardFiles_,
                                              stood ? loaded_.pendingLogs : loaded_.logs);
}

void Ledger::record(const std::vector<LogMark>& logs, const std::optional<std::string>& stoodRun) {
  PositionFile::Contents contents;
  contents.logs = logs;
  contents.stoodRun = stoodRun;
  PositionFile::write(files_, contents);
}

std::vector<std::string> Ledger::commit() {
  try {
    putFirst(prepare());
  } catch (...) {
    abandon();
    throw;
  }
  std::vector<std::string> warnings;
  std::vector<LedgerOutput*> stood;
  for (LedgerOutput* output : outputs_) {
    // Empty only on the first pass, so the output that putFirst() placed is not put twice.
    if (stood.empty()) {
      stood.push_back(output);  // the first, put in place above
      continue;
    }
    try {
      output->put();
      stood.push_back(output);
    } catch (const Failure& failure) {
      warnings.push_back(failed(failure) + "; the " + output->key() + " keeps its earlier version");
      output->finish(false);
    }
  }
  if (incremental()) {
    try {
      // The run is named as the one that stood when an output waits for it.
      bool named = false;
      for (const LedgerOutput* output : stood) named = named || output->awaitsStoodRun();
      // With no waiting output, the run named before is carried on, so its rows still stand.
      record(positions_->recorded(),
             named ? std::optional<std::string>(commitLines_.pendingRun) : standingRun_);
    } catch (const Failure& failure) {
      warnings.push_back(failed(failure) +
                         "; the next incremental run takes the positions from its pending lines");
    }
  }
  // Comes after the record, so that an output confirms its rows only once the attempt to name the
  // run is over.
  for (LedgerOutput* output : stood) output->finish(true);
  return warnings;
}

const PositionFile::Contents& Ledger::prepare() {
  const std::string run = newRunIdentity();
  PositionFile::Contents& pending = commitLines_;
  pending = PositionFile::Contents();
  if (incremental()) {
    pending.logs = positions_->settled();
    pending.stoodRun = standingRun_;
    pending.pendingRun = run;
    for (const LedgerOutput* output : outputs_) {
      pending.pendingKeep = pending.pendingKeep || output->awaitsStoodRun();
    }
    pending.pendingLogs = positions_->recorded();
  }
  for (LedgerOutput* output : outputs_) {
    // The mark is added after prepare() returns, so an output being prepared sees through
    // prepared() the marks of those before it alone.
    pending.pendingOutputs.push_back({output->key(), output->prepare(run)});
  }
  // Written before any put(), since a kill after the first one can be settled only by these lines.
  if (incremental()) PositionFile::write(files_, pending);
  return pending;
}

void Ledger::putFirst(const PositionFile::Contents& pending) {
  if (outputs_.empty()) return;
  try {
    outputs_.front()->put();
  } catch (const Failure&) {
    // The earlier outputs stand: the positions go back to what they were.
    // Should that fail too, the pending lines name outputs that are not in
    // place, and the next run settles them so.
    if (incremental()) {
      try {
        record(pending.logs, standingRun_);
      } catch (const Failure&) {
      }
    }
    throw;
  }
}

void Ledger::abandon() {
  for (LedgerOutput* output : outputs_) output->finish(false);
}

}  // namespace quillbay
