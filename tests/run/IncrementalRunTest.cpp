// Incremental runs over the memory double: where each log's scan begins, what
// QUILLBAY.POS keeps, and that a kill at any step of putting the report in place
// neither loses a download nor lists it twice.
#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "ledger/Ledger.h"
#include "run/RunSequence.h"
#include "testing/FakeClock.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

std::string download(const std::string& name) { return BoardRig::download(name); }
std::string entry(const std::string& name) { return BoardRig::entry(name); }

// What stops a run dead, as a kill -9 would: no handler of the run catches it.
struct Killed {};

class IncrementalRunTest : public ::testing::Test {
 protected:
  IncrementalRunTest() {
    clock.set({1992, 3, 7, 6, 5, 0, 0});
    files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  }

  int run(bool incremental, FileSystem& through) {
    ScriptedKeys keys;
    Screen screen(display, clock, stop, keys);
    Ledger ledger(through, files);
    RunSequence sequence(through, ledger, clock, stop, screen, errors);
    sequence.setIncremental(incremental);
    const int status = sequence.run();
    stats = sequence.stats();
    return status;
  }
  int run(bool incremental = true) { return run(incremental, files); }

  // The names the report lists, in order.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    std::istringstream report(files.file("DAILYDL.BBS"));
    std::string line;
    for (int skip = 0; skip < 4; ++skip) std::getline(report, line);
    while (std::getline(report, line) && !line.starts_with("@09@")) {
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        if (word.ends_with(".ZIP")) names.push_back(word);
      }
    }
    return names;
  }

  void append(const std::string& log, const std::string& bytes) {
    files.setFile(log, (files.hasFile(log) ? files.file(log) : "") + bytes);
  }

  MemoryFileSystem files;
  FakeClock clock;
  StopFlag stop;
  RecordingScreenOutput display;
  std::ostringstream errors;
  RunStats stats;
};

TEST_F(IncrementalRunTest, EachLogBeginsAfterItsUnchangedRecordedPart) {
  const std::string first = entry("A.ZIP") + entry("B.ZIP");  // 2 x 27 bytes
  const std::string big = std::string(9000, 'x') + kCrLf + entry("A.ZIP");
  struct Case {
    const char* what;
    std::string before;  // the log at the first incremental run
    std::string after;   // the log at the second
    std::uint64_t from;  // where the second run begins
    std::vector<std::string> names;
    std::string warning;  // what the warning line says after the log's name
  } cases[] = {
      {"grown", first, first + entry("C.ZIP"), 54, {"C.ZIP"}, ""},
      {"nothing new", first, first, 54, {}, ""},
      {"a copy with the same bytes and more", first, first + entry("C.ZIP"), 54, {"C.ZIP"}, ""},
      {"shorter", first, entry("C.ZIP"), 0, {"C.ZIP"}, "is shorter than the part read before"},
      {"its first bytes rewritten",
       first,
       entry("X.ZIP") + entry("B.ZIP"),
       0,
       {"X.ZIP", "B.ZIP"},
       "changed in the part read before"},
      {"its last bytes rewritten",
       first,
       entry("A.ZIP") + entry("X.ZIP") + entry("C.ZIP"),
       0,
       {"A.ZIP", "X.ZIP", "C.ZIP"},
       "changed in the part read before"},
      // Over 8 KiB, where the two fingerprinted pieces are different bytes:
      // each is looked at, with the length unchanged.
      {"over 8 KiB, changed only in its first 4 KiB",
       big + big,
       big.substr(0, 4000) + "y" + big.substr(4001) + big,
       0,
       {"A.ZIP", "A.ZIP"},
       "changed in the part read before"},
      {"over 8 KiB, changed only in its last 4 KiB",
       big + big,
       big + big.substr(0, 6000) + "y" + big.substr(6001),
       0,
       {"A.ZIP", "A.ZIP"},
       "changed in the part read before"},
      {"an edit in the middle goes unnoticed",
       big + big,
       big.substr(0, 4100) + "y" + big.substr(4101) + big + entry("C.ZIP"),
       2 * big.size(),
       {"C.ZIP"},
       ""},
      {"a last line without its CR is held back",
       entry("A.ZIP") + download("B.ZIP"),
       entry("A.ZIP") + entry("B.ZIP"),
       27,
       {"B.ZIP"},
       ""},
      {"an LF after a CR that ended the log belongs to the line end",
       entry("A.ZIP") + download("B.ZIP") + "\r",
       entry("A.ZIP") + entry("B.ZIP") + entry("C.ZIP"),
       53,
       {"C.ZIP"},
       ""},
      {"a last line ended by a Ctrl-Z is complete",
       entry("A.ZIP") + download("B.ZIP") + "\x1a",
       entry("A.ZIP") + download("B.ZIP") + "\x1a" + entry("C.ZIP"),
       52,
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files.setFile("QUILLBAY.POS", "");
    files.setFile("ACTIVITY.001", c.before);
    errors.str("");
    ASSERT_EQ(run(), 0) << errors.str();
    files.setFile("ACTIVITY.001", c.after);
    ASSERT_EQ(run(), 0) << errors.str();
    EXPECT_EQ(listed(), c.names);
    ASSERT_EQ(stats.logs.size(), 1u);
    EXPECT_EQ(stats.logs[0].from, c.from);
    // No file beside the log holds what was read of it before.
    const std::string warning =
        c.warning.empty()
            ? ""
            : "quillbay: warning: C:\\board\\ACTIVITY.001 (/board/ACTIVITY.001) " + c.warning +
                  ": read from its start again; what its earlier file gained after byte " +
                  std::to_string(c.before.size()) +
                  " could not be read, as no file in its directory whose name begins with "
                  "ACTIVITY.001 holds the part read before (see \"Rotating the logs\" in the "
                  "README)\n";
    EXPECT_EQ(errors.str(), warning);
  }
}

TEST_F(IncrementalRunTest, ALogNewToTheRecordIsReadFromItsStartWithAWarning) {
  files.setFile("ACTIVITY.001", entry("A.ZIP"));
  files.setFile("ACTIVITY.002", entry("B.ZIP"));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(errors.str(), "");  // the first incremental run: no warning
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), std::vector<std::string>{"B.ZIP"});
  EXPECT_EQ(errors.str(),
            "quillbay: warning: C:\\board\\ACTIVITY.002 (/board/ACTIVITY.002) is new since the "
            "last incremental run: "
            "read from its start again\n");
  // A log the list no longer names keeps its line.
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "002" + kCrLf);
  append("ACTIVITY.001", entry("C.ZIP"));
  ASSERT_EQ(run(), 0);
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), std::vector<std::string>{"C.ZIP"});
}

TEST_F(IncrementalRunTest, ALogListedTwiceIsReadTwiceFromTheSamePoint) {
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002,001" + kCrLf);
  files.setFile("ACTIVITY.001", entry("A.ZIP"));
  files.setFile("ACTIVITY.002", entry("B.ZIP"));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "B.ZIP", "A.ZIP"}));
  append("ACTIVITY.001", entry("C.ZIP"));
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"C.ZIP", "C.ZIP"}));
  ASSERT_EQ(stats.logs.size(), 3u);
  EXPECT_EQ(stats.logs[0].from, stats.logs[2].from);
  EXPECT_EQ(stats.logs[0].to, stats.logs[2].to);
  EXPECT_EQ(files.file("QUILLBAY.POS").find("ACTIVITY.001", 1), std::string::npos);
}

TEST_F(IncrementalRunTest, APlainRunNeitherReadsNorWritesThePositions) {
  files.setFile("ACTIVITY.001", entry("A.ZIP"));
  ASSERT_EQ(run(), 0);
  const std::string positions = files.file("QUILLBAY.POS");
  append("ACTIVITY.001", entry("B.ZIP"));
  const std::size_t before = files.record().size();
  ASSERT_EQ(run(false), 0);
  for (std::size_t i = before; i < files.record().size(); ++i) {
    EXPECT_EQ(files.record()[i].find("QUILLBAY.POS"), std::string::npos) << files.record()[i];
  }
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
  EXPECT_EQ(files.file("QUILLBAY.POS"), positions);
  // The next incremental run lists what it would have listed without it.
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), std::vector<std::string>{"B.ZIP"});
}

TEST_F(IncrementalRunTest, AFailedRunLeavesThePositionsAsTheyWere) {
  files.setFile("ACTIVITY.001", entry("A.ZIP"));
  ASSERT_EQ(run(), 0);
  const std::string positions = files.file("QUILLBAY.POS");
  append("ACTIVITY.001", entry("B.ZIP"));
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);  // no ACTIVITY.002
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(files.file("QUILLBAY.POS"), positions);
  files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(listed(), std::vector<std::string>{"B.ZIP"});
}

TEST_F(IncrementalRunTest, ADamagedPositionFileStopsTheRunBeforeAnythingIsReadOrPainted) {
  files.setFile("ACTIVITY.001", entry("A.ZIP"));
  files.setFile("QUILLBAY.POS", "ACTIVITY.001 length=12\r\n");
  const std::size_t before = files.record().size();
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(errors.str(),
            "quillbay: cannot read C:\\board\\QUILLBAY.POS: /board/QUILLBAY.POS: line 1 is "
            "damaged (fields out of order); deleting QUILLBAY.POS starts afresh: every log is "
            "then read from its start\n");
  // Nothing but QUILLBAY.POS was opened.
  for (std::size_t i = before; i < files.record().size(); ++i) {
    const std::string& call = files.record()[i];
    if (call.starts_with("open")) {
      EXPECT_TRUE(call.ends_with("\\QUILLBAY.POS")) << call;
    }
  }
  EXPECT_EQ(display.changedCalls() + display.presentCalls(), 0);
  EXPECT_FALSE(files.hasFile("DAILYDL.BBS"));
  EXPECT_FALSE(files.hasFile("QUILLBAY.ERR"));
}

// Two nights may write byte-identical reports (the same names in the same
// minute): a night whose report does not get in place, failed or killed, must
// leave the positions where they were, although the report in place has the
// bytes its pending lines describe.
TEST_F(IncrementalRunTest, ANightWhoseIdenticalReportDidNotGetInPlaceKeepsItsDownloads) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "failed");
    files.setFile("ACTIVITY.001", entry("A.ZIP"));
    files.setFile("QUILLBAY.POS", "");
    ASSERT_EQ(run(), 0);
    append("ACTIVITY.001", entry("A.ZIP"));
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(listed(), std::vector<std::string>{"A.ZIP"});
    const std::string secondNight = files.file("DAILYDL.BBS");
    const std::string before = files.file("QUILLBAY.POS");
    append("ACTIVITY.001", entry("A.ZIP"));
    // The third night lists the same name at the same minute: the same bytes.
    FaultyFileSystem faulty(files);
    faulty.beforeEach([&](const FaultyFileSystem::Operation& op) {
      if (op.kind == FaultyFileSystem::Kind::Commit && op.name.ends_with("DAILYDL.BBS") && killed) {
        throw Killed{};
      }
    });
    int commit = 0;
    if (!killed) {
      FaultyFileSystem counting(files);
      ASSERT_EQ(run(true, counting), 0);
      files.setFile("DAILYDL.BBS", secondNight);
      files.setFile("QUILLBAY.POS", before);
      for (int k = 1; k <= counting.operations(); ++k) {
        const FaultyFileSystem::Operation& op = counting.log()[k - 1];
        if (op.kind == FaultyFileSystem::Kind::Commit && op.name.ends_with("DAILYDL.BBS"))
          commit = k;
      }
      ASSERT_GT(commit, 0);
      faulty.failAt(commit, FaultyFileSystem::Mode::FailOnce);
      EXPECT_EQ(run(true, faulty), 1);
      EXPECT_EQ(files.file("QUILLBAY.POS"), before);
    } else {
      EXPECT_THROW(run(true, faulty), Killed);
    }
    EXPECT_EQ(files.file("DAILYDL.BBS"), secondNight);
    // The next night lists the third night's download before its own.
    append("ACTIVITY.001", entry("B.ZIP"));
    ASSERT_EQ(run(), 0) << errors.str();
    EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
    files.setFile("QUILLBAY.POS", "");
    files.setFile("ACTIVITY.001", "");
  }
}

// Kills the second of three incremental runs before each file operation from
// the end of its scan on, and after its last one, or fails that operation; then
// a third run. Across the reports that incremental runs put in place, each
// download stands exactly once; with a plain run after the killed one, none is
// lost; a run that fails leaves QUILLBAY.POS and the report as they were.
TEST_F(IncrementalRunTest, AKillOrFailureAtAnyStepOfTheCommitListsEachDownloadOnce) {
  const auto board = [this] {
    files.setFile("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
    files.setFile("ACTIVITY.001", entry("A1.ZIP") + entry("A2.ZIP") + download("B1.ZIP"));
    files.setFile("QUILLBAY.POS", "");
    files.setFile("QUILLBAY.ERR", "");
    ASSERT_EQ(run(), 0);
  };
  // The operations of the second run, counted once without a kill.
  board();
  const std::vector<std::string> first = listed();
  ASSERT_EQ(first, (std::vector<std::string>{"A1.ZIP", "A2.ZIP"}));
  append("ACTIVITY.001", kCrLf + entry("B2.ZIP"));
  FaultyFileSystem counting(files);
  ASSERT_EQ(run(true, counting), 0);
  int scanned = 0;  // the operation that closes the log
  for (int k = 1; k <= counting.operations(); ++k) {
    const FaultyFileSystem::Operation& op = counting.log()[k - 1];
    if (op.kind == FaultyFileSystem::Kind::Close && op.name.ends_with("ACTIVITY.001")) scanned = k;
  }
  ASSERT_GT(scanned, 0);

  enum class Ending { Kill, KillThenPlainRun, Failure, Signal };
  for (const Ending ending :
       {Ending::Kill, Ending::KillThenPlainRun, Ending::Failure, Ending::Signal}) {
    // A stop signal may come at any operation, the scan's included.
    for (int at = ending == Ending::Signal ? 1 : scanned; at <= counting.operations() + 1; ++at) {
      SCOPED_TRACE(std::string(ending == Ending::Failure  ? "failure of"
                               : ending == Ending::Signal ? "SIGTERM before"
                                                          : "kill before") +
                   " operation " + std::to_string(at) +
                   (ending == Ending::KillThenPlainRun ? ", then a plain run" : ""));
      board();
      const std::string firstReport = files.file("DAILYDL.BBS");
      const std::string positions = files.file("QUILLBAY.POS");
      append("ACTIVITY.001", kCrLf + entry("B2.ZIP"));
      FaultyFileSystem faulty(files);
      int k = 0;
      if (ending == Ending::Failure || ending == Ending::Signal) {
        if (ending == Ending::Failure) {
          faulty.failAt(at, FaultyFileSystem::Mode::FailOnce);
        } else {
          faulty.beforeEach([&](const FaultyFileSystem::Operation&) {
            if (++k == at) stop.raise(SIGTERM);
          });
        }
        const int status = run(true, faulty);
        stop.clear();
        // Before its report is in place, a run that fails or stops leaves both
        // files as they were.
        if (status != 0 && files.file("DAILYDL.BBS") == firstReport) {
          EXPECT_EQ(files.file("QUILLBAY.POS"), positions);
        }
      } else {
        faulty.beforeEach([&](const FaultyFileSystem::Operation&) {
          if (++k == at) throw Killed{};
        });
        try {
          run(true, faulty);
        } catch (const Killed&) {
        }
      }
      std::map<std::string, int> times;
      const auto count = [&] {
        for (const std::string& name : listed()) ++times[name];
      };
      for (const std::string& name : first) ++times[name];
      if (files.file("DAILYDL.BBS") != firstReport) count();
      if (ending == Ending::KillThenPlainRun) {
        ASSERT_EQ(run(false), 0);
      }
      append("ACTIVITY.001", entry("C1.ZIP"));
      ASSERT_EQ(run(), 0) << errors.str();
      count();
      for (const char* name : {"A1.ZIP", "A2.ZIP", "B1.ZIP", "B2.ZIP", "C1.ZIP"}) {
        if (ending == Ending::KillThenPlainRun) {
          EXPECT_GE(times[name], 1) << name;
        } else {
          EXPECT_EQ(times[name], 1) << name;
        }
      }
      EXPECT_EQ(files.fileNames(),
                (std::vector<std::string>{"C:\\board\\ACTIVITY.001", "C:\\board\\DAILYDL.BBS",
                                          "C:\\board\\QUILLBAY.DAT", "C:\\board\\QUILLBAY.ERR",
                                          "C:\\board\\QUILLBAY.POS"}));
    }
  }
}

}  // namespace
}  // namespace quillbay
