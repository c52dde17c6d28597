// The ledger's commit with a second output beside the report, over the memory
// double: the order of its steps, what a failure of each output leaves, and
// what the next run settles after a kill between them.
#include "ledger/Ledger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ledger/ReplacedOutput.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingOutput.h"
#include "textio/Fingerprint.h"
#include "textio/NameRules.h"
#include "textio/TextWriter.h"

namespace quillbay {
namespace {

// What stops a commit dead, as a kill -9 would: nothing catches it.
struct Killed {};

const std::string kEarlier =
    "ACTIVITY.001 length=5 head=0000000000000001 tail=0000000000000002\r\n";

class LedgerTest : public ::testing::Test {
 protected:
  LedgerTest() {
    files.setFile("QUILLBAY.POS", kEarlier);
    files.setFile("DAILYDL.BBS", "earlier report");
  }

  // One night: a report of the given bytes and the history; returns its
  // warnings, or raises what the commit raises.
  std::vector<std::string> night(const std::string& bytes) { return night(bytes, files); }
  std::vector<std::string> night(const std::string& bytes, FileSystem& through) {
    Ledger ledger(files, files);
    ledger.open();
    TextWriter writer(through);
    writer.openOutput("DAILYDL.BBS");
    writer.write(bytes);
    ReplacedOutput report("report", writer, NameRules::canonical("DAILYDL.BBS", files), files,
                          files);
    ledger.add(report);
    ledger.add(history);
    ledger.settle();
    settledFrom = ledger.positions().settled();
    standing = ledger.standingRun();
    return ledger.commit();
  }

  MemoryFileSystem files;
  RecordingOutput history{"history"};
  std::vector<LogMark> settledFrom;
  std::optional<std::string> standing;  // the ledger's standingRun() at the settle
};

TEST_F(LedgerTest, EachOutputIsPutInPlaceAfterThePendingLinesAndFinishedAfterThePositions) {
  std::string atPut;
  history.beforePut = [&] { atPut = files.file("QUILLBAY.POS"); };
  EXPECT_EQ(night("new report"), std::vector<std::string>{});
  ASSERT_EQ(history.calls.size(), 4u);
  EXPECT_EQ(history.calls[0], "settle ");
  ASSERT_TRUE(history.calls[1].starts_with("prepare "));
  const std::string run = history.calls[1].substr(8);
  EXPECT_EQ(run.size(), 16u);
  EXPECT_EQ(history.calls[2], "put");
  EXPECT_EQ(history.calls[3], "finish stood");
  // While the outputs go in place, QUILLBAY.POS names the run and each mark.
  EXPECT_TRUE(
      atPut.starts_with(kEarlier + "pending run=" + run + " keep\r\npending report bytes=10 "))
      << atPut;
  EXPECT_NE(atPut.find("\r\npending history run=" + run + "\r\n"), std::string::npos) << atPut;
  EXPECT_EQ(files.file("DAILYDL.BBS"), "new report");
  // No log was read; the run is named as the last that stood.
  EXPECT_EQ(files.file("QUILLBAY.POS"), kEarlier + "stood run=" + run + "\r\n");
  EXPECT_EQ(standing, std::nullopt);  // an earlier version's file names no run
}

TEST_F(LedgerTest, AFailureOfTheFirstOutputLeavesEverythingAsItWas) {
  FaultyFileSystem refusing(files);
  refusing.beforeEach([](const FaultyFileSystem::Operation& op) {
    if (op.kind == FaultyFileSystem::Kind::Commit) throw Failure("commit " + op.name, "refused");
  });
  EXPECT_THROW(night("new report", refusing), Failure);
  EXPECT_EQ(files.file("QUILLBAY.POS"), kEarlier);
  EXPECT_EQ(files.file("DAILYDL.BBS"), "earlier report");
  EXPECT_EQ(history.calls.back(), "finish thrown");
}

TEST_F(LedgerTest, ALaterOutputThatFailsKeepsItsEarlierVersionWhileTheRunStands) {
  history.failPut = true;
  const std::vector<std::string> warnings = night("new report");
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "put history failed (refused on purpose); the history keeps its "
                          "earlier version"});
  EXPECT_EQ(files.file("DAILYDL.BBS"), "new report");
  // The history did not stand, so the run is not named as the one that stood.
  EXPECT_EQ(files.file("QUILLBAY.POS"), kEarlier);
  EXPECT_EQ(history.calls.back(), "finish thrown");
}

TEST_F(LedgerTest, AfterAKillTheNextRunSettlesByTheFirstOutputAndTellsTheOthers) {
  // Killed after the report was put in place, before the history.
  history.beforePut = [] { throw Killed{}; };
  EXPECT_THROW(night("new report"), Killed);
  const std::string run = history.calls[1].substr(8);
  history.beforePut = nullptr;
  history.calls.clear();
  night("next report");
  EXPECT_EQ(history.calls.front(), "settle " + run);
  EXPECT_EQ(standing, run);
  const std::string next = history.calls[1].substr(8);

  // Killed before its report got in place: nothing of that run stands, though
  // the report in place has the very bytes that the pending lines describe.
  FaultyFileSystem killing(files);
  killing.beforeEach([](const FaultyFileSystem::Operation& op) {
    if (op.kind == FaultyFileSystem::Kind::Commit) throw Killed{};
  });
  const std::string inPlace = files.file("DAILYDL.BBS");
  EXPECT_THROW(night(inPlace, killing), Killed);
  EXPECT_NE(files.file("QUILLBAY.POS").find("pending "), std::string::npos);
  history.calls.clear();
  night("a third report");
  EXPECT_EQ(history.calls.front(), "settle ");
  EXPECT_EQ(settledFrom, PositionFile::parse(kEarlier).logs);
  EXPECT_EQ(standing, next);  // the killed run's pending lines kept it
}

TEST_F(LedgerTest, APendingReportOfAnEarlierVersionSettlesByItsBytes) {
  // 14 bytes of "earlier report", with their fingerprint, and no replaced file.
  Fingerprint print;
  print.add("earlier report");
  const std::string pendingLog =
      "ACTIVITY.001 length=9 head=0000000000000001 tail=0000000000000002";
  for (const bool same : {true, false}) {
    files.setFile("DAILYDL.BBS", same ? "earlier report" : "another report");
    files.setFile("QUILLBAY.POS", kEarlier + "pending report bytes=14 fingerprint=" +
                                      Fingerprint::hex(print.value()) + "\r\npending " +
                                      pendingLog + "\r\n");
    night("new report");
    ASSERT_EQ(settledFrom.size(), 1u);
    EXPECT_EQ(settledFrom[0].length, same ? 9u : 5u);
  }
}

}  // namespace
}  // namespace quillbay
