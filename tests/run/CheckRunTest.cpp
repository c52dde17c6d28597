/*
 * Tests of CheckRun, which goes over a board as a run would, tells where that run would end and
 * leaves the files as they were. A test fills a BoardRig, calls check and looks at the lines told,
 * the figures and the files. Several build the same board twice, put a real run over one and a
 * check over the other, and compare the two. Faults come in through a FaultyFileSystem wrapped
 * around the rig's files. Two statuses matter: the check's own, which tells of any problem found,
 * and the foreseen one, which is that of the run.
 */
#include "run/CheckRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "BoardRig.h"
#include "host/Failure.h"
#include "run/StatsText.h"
#include "testing/FaultyFileSystem.h"

namespace quillbay {
namespace {

// BoardRig::kCrLf is an inline variable defined earlier in this translation unit, so it is
// initialized before this copy is made from it.
const std::string kCrLf = BoardRig::kCrLf;
// The start of the last line told when a run would fail and could write its message to
// QUILLBAY.ERR; the message follows.
const std::string kRecorded = "a run would fail and record in QUILLBAY.ERR: ";

TEST(CheckRunTest, TellsWhereARunWouldEndAndLeavesTheDirectoryAsItWas) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // none: no QUILLBAY.DAT
    int status;
    // A base of nine characters, a missing report directory and a missing first log all give the
    // message about the extensions; from the second log on, the missing log is named. The log 001
    // listed twice counts twice: 2 downloads in 2 logs.
    std::string last;  // the last line told
  } cases[] = {
      {"finishes", "DAILYDL\r\n001,001\r\n", 0, "a run would finish: 2 downloads in 2 logs"},
      {"no configuration", std::nullopt, 1, kRecorded + "QUILLBAY.DAT not found"},
      {"first line begins with 0", "0\r\n001\r\n", 1,
       kRecorded + "QUILLBAY.DAT is missing [path][filename]"},
      {"report base too long", "DAILYDLXX\r\n001\r\n", 1,
       kRecorded + "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"report directory missing", "\\NOPE\\DAILYDL\r\n001\r\n", 1,
       kRecorded + "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"first log missing", "DAILYDL\r\nMIA\r\n", 1,
       kRecorded + "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"second log missing", "DAILYDL\r\n001,MIA\r\n", 1,
       kRecorded + "QUILLBAY could not find ACTIVITY.MIA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoardRig rig;
    MemoryFileSystem& files = rig.files;
    if (c.config) files.setFile("QUILLBAY.DAT", *c.config);
    files.setFile("ACTIVITY.001", BoardRig::entry("ONE.ZIP"));
    // The older report and record are there so that a check that replaced or appended to them
    // would be seen below.
    files.setFile("DAILYDL.BBS", "older report");
    files.setFile("QUILLBAY.ERR", "older record");
    const std::vector<std::string> namesBefore = files.fileNames();

    const BoardRig::Checked checked = rig.check();
    EXPECT_EQ(checked.status, c.status);
    EXPECT_EQ(checked.last(), c.last) << checked.out;
    EXPECT_EQ(checked.errors, "");
    // The list of names and the contents would not show a file written and then put back or
    // removed; the record of calls does.
    for (const std::string& call : files.record()) EXPECT_FALSE(call.starts_with("write")) << call;
    EXPECT_EQ(files.fileNames(), namesBefore);
    EXPECT_EQ(files.file("DAILYDL.BBS"), "older report");
    EXPECT_EQ(files.file("QUILLBAY.ERR"), "older record");
    EXPECT_EQ(files.openFiles(), 0);
  }
}

TEST(CheckRunTest, FirstTellsAsWhomARunWouldWork) {
  // Before anything else, so that a failure to open QUILLBAY.DAT reads as that
  // account's.
  BoardRig rig;
  std::ostringstream out;
  std::ostringstream errors;
  // Built here and not through rig.check(), which has no way to set an account.
  CheckRun check(rig.files, rig.files, rig.clock, rig.stop, out, errors);
  check.setAccount("user bbs (uid 1001, gid 1001)");
  // The rig holds no QUILLBAY.DAT, so the check fails at its first file, and the account's line
  // must still stand before that problem.
  EXPECT_EQ(check.run(), 1);
  EXPECT_TRUE(
      out.str().starts_with("a run would work as user bbs (uid 1001, gid 1001)\n"
                            "QUILLBAY.DAT: cannot open"))
      << out.str();
}

// The operation of a check through faulty whose kind and file are given; 0 when
// there is none.
int operationOf(const FaultyFileSystem& faulty, FaultyFileSystem::Kind kind,
                const std::string& name) {
  for (std::size_t k = 0; k < faulty.log().size(); ++k) {
    // Gives the first match, counted from 1 as failAt takes it, which leaves 0 free to mean that
    // there is none.
    if (faulty.log()[k].kind == kind && faulty.log()[k].name == name) return int(k) + 1;
  }
  return 0;
}

// Each case checks the board twice. The first check, with no fault, finds the number of the
// operation to refuse; the second is refused at that number. This works because a check leaves the
// board as it was, so both make the same operations up to there.
TEST(CheckRunTest, TriesWhatARunWillWriteAndGoesOnAfterARefusal) {
  // Each trial refused in turn by the host: the reason, what a run would then
  // meet, and the check goes on to the end. A missing QUILLBAY.ERR is tried by a
  // temporary beside it.
  struct Case {
    const char* what;
    bool errorLog;  // QUILLBAY.ERR exists
    FaultyFileSystem::Kind kind;
    // A temporary is logged under the name of the file it is made for, so the Create cases give
    // DAILYDL.BBS and QUILLBAY.ERR.
    std::string name;     // of the refused operation's file
    std::string problem;  // the lines told for it
    // A refused report would make a run fail. A refused QUILLBAY.ERR would not, as a run that
    // meets no failure has nothing to record there.
    std::string last;
  } cases[] = {
      {"the report's temporary", true, FaultyFileSystem::Kind::Create, "C:\\board\\DAILYDL.BBS",
       "report: cannot create C:\\board\\DAILYDL.BBS: injected failure\n",
       kRecorded + "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"QUILLBAY.ERR opened to append", true, FaultyFileSystem::Kind::OpenReadWrite,
       "C:\\board\\QUILLBAY.ERR",
       "QUILLBAY.ERR: cannot open C:\\board\\QUILLBAY.ERR: injected failure\n"
       "a run could not record a failure in QUILLBAY.ERR\n",
       "a run would finish: 0 downloads in 1 log"},
      {"a temporary beside a missing QUILLBAY.ERR", false, FaultyFileSystem::Kind::Create,
       "C:\\board\\QUILLBAY.ERR",
       "QUILLBAY.ERR: cannot create C:\\board\\QUILLBAY.ERR: injected failure\n"
       "a run could not record a failure in QUILLBAY.ERR\n",
       "a run would finish: 0 downloads in 1 log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRig rig;
    rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
    rig.files.setFile("ACTIVITY.001", "x\r\n");
    if (c.errorLog) rig.files.setFile("QUILLBAY.ERR", "older record");
    const std::vector<std::string> namesBefore = rig.files.fileNames();
    int refused = 0;
    {
      FaultyFileSystem faulty(rig.files);
      // The board has to be without problems before the fault goes in, or the status 1 below would
      // prove nothing.
      ASSERT_EQ(rig.check(faulty).status, 0);
      refused = operationOf(faulty, c.kind, c.name);
    }
    // With 0, the operation was not found, and the second check would not test the refusal.
    ASSERT_GT(refused, 0);
    FaultyFileSystem faulty(rig.files);
    // The one refusal lets the later operations through, so the check can go on to its last line.
    faulty.failAt(refused, FaultyFileSystem::Mode::FailOnce);
    const BoardRig::Checked checked = rig.check(faulty);
    // The check's own status is 1 for any problem it tells, even where its last line says that a
    // run would finish.
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.out.find(c.problem), std::string::npos) << checked.out;
    EXPECT_EQ(checked.last(), c.last) << checked.out;
    // No trial file may stay behind, whether it was made or refused.
    EXPECT_EQ(rig.files.fileNames(), namesBefore);
    EXPECT_EQ(rig.files.openFiles(), 0);
  }
}

TEST(CheckRunTest, TellsAMissingReportFromOneTheHostRefuses) {
  struct Case {
    const char* what;
    // With a directory under the report's name, a run could not put its file there, so the check
    // must call it a problem and not a report still to be created.
    bool directory;  // the report's name is a directory; else it is missing
    std::string told;
  } cases[] = {
      {"missing", false, "report: C:\\board\\DAILYDL.BBS (/board/DAILYDL.BBS), created by a run"},
      {"a directory", true, "report: cannot create C:\\board\\DAILYDL.BBS: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRig rig;
    rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
    rig.files.setFile("ACTIVITY.001", "x\r\n");
    if (c.directory) rig.files.makeDirectory("DAILYDL.BBS");
    const BoardRig::Checked checked = rig.check();
    EXPECT_EQ(checked.status, c.directory ? 1 : 0);
    // The line feed is part of the text sought, so nothing may follow the expected words on their
    // line.
    EXPECT_NE(checked.out.find(c.told + "\n"), std::string::npos) << checked.out;
  }
}

// How many times the record holds an open for reading of name.
long readOpens(const MemoryFileSystem& files, const std::string& name) {
  // The whole entry has to match, so opens of another kind, or of a longer name that begins with
  // this one, are not counted.
  return std::count(files.record().begin(), files.record().end(), "openRead C:\\board\\" + name);
}

// Goes over the limit of 25 slots from both sides: with 24 and 25 the logs are all read, with 26
// and 30 the walk ends after the 25th and the run still finishes.
TEST(CheckRunTest, AgreesWithTheRunOnWhatARunDoesAfterAnyNumberOfSlots) {
  const std::string noExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
  struct Case {
    int slots;         // extensions 101, 102, ... in QUILLBAY.DAT, one per line
    int logs;          // the logs a run reads, each once
    int status;        // the run's and the check's
    // One download or log is told in the singular, as in "1 download in 1 log".
    std::string told;  // the check's last line
  } cases[] = {
      {0, 0, 1, "a run would fail and record in QUILLBAY.ERR: " + noExtensions},
      {1, 1, 0, "a run would finish: 1 download in 1 log"},
      {24, 24, 0, "a run would finish: 24 downloads in 24 logs"},
      {25, 25, 0, "a run would finish: 25 downloads in 25 logs"},
      {26, 25, 0, "a run would finish: 25 downloads in 25 logs"},
      {30, 25, 0, "a run would finish: 25 downloads in 25 logs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slots);
    BoardRig ran;
    BoardRig checked;
    // Two boards, so that the opens made by the run and by the check are recorded apart, and the
    // check does not find the run's report.
    for (BoardRig* rig : {&ran, &checked}) {
      std::string config = "DAILYDL" + kCrLf;
      for (int i = 1; i <= c.slots; ++i) {
        const std::string extension = std::to_string(100 + i);
        config += extension + kCrLf;
        // One entry in each log makes the number of downloads equal to the number of logs read.
        // The name carries the extension, so the report shows which logs were read.
        rig->files.setFile("ACTIVITY." + extension, BoardRig::entry("F" + extension + ".ZIP"));
      }
      rig->files.setFile("QUILLBAY.DAT", config);
    }
    EXPECT_EQ(ran.run().status, c.status);
    const BoardRig::Checked check = checked.check();
    EXPECT_EQ(check.status, c.status);
    EXPECT_EQ(check.last(), c.told) << check.out;
    MemoryFileSystem& board = ran.files;
    for (int i = 1; i <= c.slots; ++i) {
      const std::string name = "ACTIVITY." + std::to_string(100 + i);
      // A log within the limit is opened for reading once, by the run and by the check alike; one
      // beyond it is not opened at all, though the file exists.
      const long opens = i <= c.logs ? 1 : 0;
      EXPECT_EQ(readOpens(board, name), opens) << name;
      EXPECT_EQ(readOpens(checked.files, name), opens) << name;
    }
    if (c.status != 0) {
      // With no extension the run fails and leaves no report, so there is nothing more to compare.
      EXPECT_FALSE(board.hasFile("DAILYDL.BBS"));
      continue;
    }
    // Whatever ends the walk, the report has its closing part.
    const std::string& report = board.file("DAILYDL.BBS");
    // The rig's clock stands at 06:05, which the footer gives as 6:05am.
    const std::string total = " @0B@A total of@0C@ " + std::to_string(c.logs) +
                              " @0B@files have been downloaded as of 6:05am" + kCrLf;
    EXPECT_NE(report.find(total), std::string::npos);
    EXPECT_TRUE(report.ends_with("@07@" + kCrLf + "@PAUSE@" + kCrLf));
    // The first name that must not appear: with 26 slots and 25 logs read it is F126.ZIP, whose
    // log is on the board but past the limit.
    EXPECT_EQ(report.find("F" + std::to_string(101 + c.logs) + ".ZIP"), std::string::npos);
  }
}

// The lines of a run's standard error that are warnings.
std::string warningsOf(const std::string& errors) {
  std::string warnings;
  std::size_t start = 0;
  while (start < errors.size()) {
    const std::size_t end = errors.find('\n', start);
    // The line keeps its line feed, so the joined warnings can be compared with the check's whole
    // error stream.
    const std::string line = errors.substr(start, end - start + 1);
    if (line.starts_with("quillbay: warning: ")) warnings += line;
    start = end + 1;
  }
  return warnings;
}

// The JSON summary, with the status given and no seconds.
std::string summary(RunStats stats, int status) {
  // stats is a copy, so the caller's figures stay as they are. Only the time taken, which differs
  // from one pass to the next, is left out of the comparison.
  stats.status = status;
  stats.seconds = 0;
  return StatsText::json(stats);
}

// A failing board, built twice (once for the run, once for the check) with the
// same faults, and whether the check must find a problem a run never meets.
TEST(CheckRunTest, AgreesWithTheRunOnFailingBoards) {
  std::string bigLog;
  // Long enough that the second read falls in the middle of the log, as failMidLog needs.
  for (int i = 0; bigLog.size() < 300000; ++i) {
    bigLog += BoardRig::entry("BIG" + std::to_string(i % 100) + ".ZIP");
  }
  // Fails the second read of ACTIVITY.002, in the middle of its scan.
  const auto failMidLog = [](FaultyFileSystem& faulty) {
    // Each call makes a counter of its own, held by the callback. The run's and the check's
    // wrappers thus count apart, and both fail at the same read.
    auto reads = std::make_shared<int>(0);
    faulty.beforeEach([reads](const FaultyFileSystem::Operation& op) {
      // The count stands last in the condition, so it goes up only for reads of this log. As it
      // must equal 2, later reads go through.
      if (op.kind == FaultyFileSystem::Kind::Read && op.name.ends_with("ACTIVITY.002") &&
          ++*reads == 2) {
        throw Failure("read " + op.name, "injected failure");
      }
    });
  };
  // Refuses every open of QUILLBAY.ERR for appending, as a read-only file is.
  const auto refuseErrorLog = [](FaultyFileSystem& faulty) {
    faulty.beforeEach([](const FaultyFileSystem::Operation& op) {
      // Opens for reading and the creation of files go through; there is no count, so a second
      // attempt is refused as well.
      if (op.kind == FaultyFileSystem::Kind::OpenReadWrite && op.name.ends_with("QUILLBAY.ERR")) {
        throw Failure("open " + op.name, "Permission denied");
      }
    });
  };
  std::string slots25;
  // 26 fields, one past the limit, so this case also brings the warning about fields after the
  // 25th.
  for (int i = 1; i <= 26; ++i) slots25 += "001" + kCrLf;
  struct Case {
    const char* what;
    std::string config;
    bool incremental;
    // nullptr gives an empty function, which is tested before the call: such a case runs through
    // the wrapper with no fault.
    std::function<void(FaultyFileSystem&)> faults;
  } cases[] = {
      {"finishes", "DAILYDL\r\n001,002\r\n", false, nullptr},
      {"no extension", "DAILYDL\r\n", false, nullptr},
      {"the report's directory missing", "\\NOPE\\DAILYDL\r\n001\r\n", false, nullptr},
      {"the first log missing", "DAILYDL\r\nMIA,001\r\n", false, nullptr},
      {"the second log missing", "DAILYDL\r\n001,MIA,002\r\n", false, nullptr},
      {"an empty log", "DAILYDL\r\n001,EMP,002\r\n", false, nullptr},
      {"a log failing in its middle", "DAILYDL\r\n001,002,001\r\n", false, failMidLog},
      {"the same, incremental", "DAILYDL\r\n001,002,001\r\n", true, failMidLog},
      {"incremental, finishing", "DAILYDL\r\n001,002\r\n", true, nullptr},
      {"25 slots and more", "DAILYDL\r\n" + slots25, false, nullptr},
      {"a failure that QUILLBAY.ERR cannot record", "DAILYDL\r\n001,MIA\r\n", false,
       refuseErrorLog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRig ran;
    BoardRig checked;
    for (BoardRig* rig : {&ran, &checked}) {
      rig->files.setFile("QUILLBAY.DAT", c.config);
      // The name with an @ brings a warning, so the comparison of warnings has something to
      // compare whenever this log is read.
      rig->files.setFile("ACTIVITY.001", BoardRig::entry("ONE.ZIP") + BoardRig::entry("A@B"));
      rig->files.setFile("ACTIVITY.002", bigLog);
      rig->files.setFile("ACTIVITY.EMP", "");
      // Empty but present, so that the run's record starts at byte 0, where the message is cut out
      // below, and any byte added by the check would show.
      rig->files.setFile("QUILLBAY.ERR", "");
    }
    FaultyFileSystem runFiles(ran.files);
    FaultyFileSystem checkFiles(checked.files);
    if (c.faults) {
      c.faults(runFiles);
      c.faults(checkFiles);
    }
    const BoardRig::Ran run = ran.run(runFiles, c.incremental);
    const BoardRig::Checked check = checked.check(checkFiles, c.incremental);
    // The foreseen status must be exactly the run's, while the check's own is only ever 0 or 1
    // here, whichever way the run failed.
    EXPECT_EQ(check.foreseen, run.status);
    EXPECT_EQ(check.status, run.status == 0 ? 0 : 1) << check.out;
    // The run's stream may also tell its failure, so only its warnings are taken. The check's must
    // hold nothing but those warnings.
    EXPECT_EQ(warningsOf(run.errors), check.errors);
    EXPECT_EQ(summary(check.stats, check.foreseen), summary(run.stats, run.status));
    if (run.status == RunSequence::kFinished) {
      // Written in the plural, so a case that finishes needs more than one download and more than
      // one log.
      EXPECT_EQ(check.last(), "a run would finish: " + std::to_string(run.stats.downloads) +
                                  " downloads in " + std::to_string(run.stats.logs.size()) +
                                  " logs");
    } else if (run.status == RunSequence::kRouted) {
      const std::string& record = ran.files.file("QUILLBAY.ERR");
      // The message starts at byte 28, after the date (8), 6 blanks, the time (5) and 9 blanks,
      // and ends before the first CR.
      const std::string message = record.substr(28, record.find('\r') - 28);
      EXPECT_EQ(check.last(), kRecorded + message) << check.out;
    } else {
      // The run's failure could not be written to QUILLBAY.ERR, so there is no record to take the
      // message from and only the start of the line is compared.
      EXPECT_TRUE(check.last().starts_with("a run would fail and could not record in QUILLBAY.ERR"))
          << check.out;
    }
    EXPECT_EQ(checked.files.file("QUILLBAY.ERR"), "");
    EXPECT_EQ(checked.files.openFiles(), 0);
  }
}

// Two problems at once: the check lists both, while its figures stay those of
// the run it foresees, which ends at the first.
TEST(CheckRunTest, ListsEveryProblemWhileItsFiguresStayThoseOfTheForeseenRun) {
  BoardRig rig;
  // The run would end at log 2. The check must still read log 3 and tell that log 4 is missing.
  rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001,MIA,002,NOT\r\n");
  rig.files.setFile("ACTIVITY.001", BoardRig::entry("ONE.ZIP") + "x\r\n");
  rig.files.setFile("ACTIVITY.002", BoardRig::entry("TWO.ZIP") + "x\r\n");
  rig.files.setFreeBytes(100);  // the report's 800 bytes do not fit
  const BoardRig::Checked checked = rig.check();
  EXPECT_EQ(checked.status, 1);
  EXPECT_EQ(checked.foreseen, RunSequence::kRouted);
  for (const std::string line :
       {"log 2: cannot open C:\\board\\ACTIVITY.MIA", "log 3: C:\\board\\ACTIVITY.002",
        "log 4: cannot open C:\\board\\ACTIVITY.NOT",
        "report: cannot write C:\\board\\DAILYDL.BBS: "}) {
    // The line feed in front makes sure that each text begins a line of its own.
    EXPECT_NE(checked.out.find("\n" + line), std::string::npos) << line << "\n" << checked.out;
  }
  EXPECT_NE(checked.out.find("bytes do not fit in the 100 bytes free on its file system"),
            std::string::npos)
      << checked.out;
  // The last line names the first problem, the one a run would meet, and not the last one in the
  // list.
  EXPECT_EQ(checked.last(), kRecorded + "QUILLBAY could not find ACTIVITY.MIA");
  // ONE.ZIP alone: the check reads TWO.ZIP in the third log, but the foreseen run has ended by
  // then.
  EXPECT_EQ(checked.stats.downloads, 1u);
  EXPECT_EQ(checked.stats.logs.size(), 1u);
  // A run that fails leaves no report, so the size is 0 although the check worked out how many
  // bytes would be needed.
  EXPECT_EQ(checked.stats.reportBytes, 0u);
}

TEST(CheckRunTest, NamesWhatAKilledRunLeftAndWhatARunHoldsBack) {
  BoardRig rig;
  rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  // The second entry has no CR LF. An incremental run does not count such a line yet, hence 1
  // download and the 27 bytes held back (14 + 7 + 6).
  rig.files.setFile("ACTIVITY.001", BoardRig::entry("ONE.ZIP") + BoardRig::download("TWO.ZIP"));
  rig.files.setFile(".quillbay-77-x.tmp", "what a killed run wrote");
  const BoardRig::Checked checked = rig.check(true);
  // Neither a leftover temporary nor a line held back is a problem, so the status stays 0.
  EXPECT_EQ(checked.status, 0) << checked.out;
  EXPECT_NE(checked.out.find("/board/.quillbay-77-x.tmp is a temporary that a killed run left; "
                             "a run removes it\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find(", 1 download, 27 bytes of an unended last line held back\n"),
            std::string::npos)
      << checked.out;
  // The check tells of the temporary but must leave it; removing it is the run's work.
  EXPECT_EQ(rig.files.file(".quillbay-77-x.tmp"), "what a killed run wrote");
}

TEST(CheckRunTest, GivesTheRunsWarningsAboutWhatItReads) {
  const std::string kWarning = "quillbay: warning: ";
  // A log that brings no warning itself, so the cases about QUILLBAY.DAT and the report base show
  // theirs alone.
  const std::string sent = "      * File [ONE.ZIP] sent" + kCrLf;
  std::string slots;
  for (int i = 0; i < 25; ++i) slots += "001" + kCrLf;
  std::string eleven;
  // 126 to 136 are eleven fields, and the comma after the last adds none. The warning quotes the
  // first eight and tells the rest as "and 3 more".
  for (int i = 126; i <= 136; ++i) eleven += std::to_string(i) + ",";
  const std::string atSign =
      "; the host may take its @ as the start of a display code, and the "
      "report keeps the name as it is";
  const std::string control =
      "; a terminal that shows the report may act on its control bytes, and the report keeps the "
      "name as it is";
  const std::string log = "C:\\board\\ACTIVITY.001 (/board/ACTIVITY.001)";
  const std::string dat = "C:\\board\\QUILLBAY.DAT (/board/QUILLBAY.DAT)";
  // Fields of 20,000 bytes: each quoted by its first 49 and last 48 bytes.
  std::string longFields;
  std::string cutFields;
  // Eight fields, a to h, the most that are quoted, so nothing is told as "more". Each is shown in
  // 49 + 3 + 48 = 100 characters.
  for (char c = 'a'; c < 'i'; ++c) {
    longFields += std::string(20000, c) + kCrLf;
    cutFields += std::string(c == 'a' ? "\"" : ", \"") + std::string(49, c) + "..." +
                 std::string(48, c) + "\"";
  }
  struct Case {
    const char* what;
    // Fields of blanks alone are not counted, and neither is what comes after the byte 1A, so the
    // 127 there is not told. If a field past the 25th cannot be read, no warning is given, not
    // even for the 126 before it.
    std::string config;
    std::string log;
    std::string report;  // the report's name
    // The whole error stream, in order. A name is told once for each reason however often it
    // recurs, and a name with both an @ and a control byte gets two lines. The control byte is
    // written as \x1b here, while the report keeps the byte itself.
    std::string warnings;
  } cases[] = {
      {"two fields after the 25th", "DAILYDL" + kCrLf + slots + "126,  127" + kCrLf, sent,
       "DAILYDL.BBS",
       kWarning + dat + " has 2 fields after the 25th, which are ignored: \"126\", \"127\"\n"},
      {"one, quoted, after blanks",
       "DAILYDL" + kCrLf + slots + "  ,\t" + kCrLf + "\"1 2\"" + kCrLf + "\x1a" + "127", sent,
       "DAILYDL.BBS", kWarning + dat + " has 1 field after the 25th, which is ignored: \"1 2\"\n"},
      {"eleven after the 25th", "DAILYDL" + kCrLf + slots + eleven, sent, "DAILYDL.BBS",
       kWarning + dat +
           " has 11 fields after the 25th, which are ignored: \"126\", "
           "\"127\", \"128\", \"129\", \"130\", \"131\", \"132\", \"133\" and 3 more\n"},
      {"long fields after the 25th, each cut", "DAILYDL" + kCrLf + slots + longFields, sent,
       "DAILYDL.BBS",
       kWarning + dat + " has 8 fields after the 25th, which are ignored: " + cutFields + "\n"},
      {"only blanks after the 25th", "DAILYDL" + kCrLf + slots + "   " + kCrLf + " , " + kCrLf,
       sent, "DAILYDL.BBS", ""},
      {"a field after the 25th that cannot be read",
       "DAILYDL" + kCrLf + slots + "126" + kCrLf + std::string(40000, 'x') + kCrLf, sent,
       "DAILYDL.BBS", ""},
      {"a report base that ends in a blank", "NIGHTDL " + kCrLf + "001" + kCrLf, sent,
       "NIGHTDL .BBS",
       kWarning + "the report base \"NIGHTDL \" in " + dat +
           " ends in a blank, which stays in "
           "the report's name: \"NIGHTDL .BBS\"\n"},
      {"a base of two blanks", "  " + kCrLf + "001" + kCrLf, sent, "  .BBS",
       kWarning + "the report base \"  \" in " + dat +
           " ends in 2 blanks, which stay in the "
           "report's name: \"  .BBS\"\n"},
      {"names with an @ or a control byte, each once", "DAILYDL" + kCrLf + "001" + kCrLf,
       "      * File [@CLS@X.ZIP] sent" + kCrLf + "      * File [A@B] sent" + kCrLf +
           "      * File [@CLS@X.ZIP] sent" + kCrLf + "      * File [@\x1b[2J] sent" + kCrLf,
       "DAILYDL.BBS",
       kWarning + log + " has a download named \"@CLS@X.ZIP\"" + atSign + "\n" + kWarning + log +
           " has a download named \"A@B\"" + atSign + "\n" + kWarning + log +
           " has a download named \"@\\x1b[2J\"" + atSign + "\n" + kWarning + log +
           " has a download named \"@\\x1b[2J\"" + control + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardRig ran;
    BoardRig checked;
    for (BoardRig* rig : {&ran, &checked}) {
      rig->files.setFile("QUILLBAY.DAT", c.config);
      rig->files.setFile("ACTIVITY.001", c.log);
    }
    const BoardRig::Ran run = ran.run();
    // Warnings do not change how the run ends.
    EXPECT_EQ(run.status, RunSequence::kFinished);
    EXPECT_EQ(run.errors, c.warnings);
    ASSERT_TRUE(ran.files.hasFile(c.report));
    // Only the case with the odd names has another log. There the names must stand in the report
    // byte for byte, in zones of 14, the recurring one twice.
    if (c.log != sent) {
      const std::string names = "@CLS@X.ZIP    A@B           @CLS@X.ZIP    @\x1b[2J";
      EXPECT_NE(ran.files.file(c.report).find(names), std::string::npos) << "the names as they are";
    }
    const BoardRig::Checked check = checked.check();
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.errors, c.warnings);
  }
}

TEST(CheckRunTest, StopSignalEndsTheCheck) {
  BoardRig rig;
  rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  rig.files.setFile("ACTIVITY.001", "x\r\n");
  // Raised before the check begins, so it must be noticed although no operation fails.
  rig.stop.raise(15);
  // 128 plus the signal's number, the way shells give the status of a process ended by a signal.
  EXPECT_EQ(rig.check().status, 128 + 15);
  EXPECT_EQ(rig.files.openFiles(), 0);
}

// A stop that comes while an incremental check waits to open QUILLBAY.POS (a
// lease the file system waits on) ends the check as any other stop does.
TEST(CheckRunTest, StopSignalWhileQuillbayPosIsOpenedEndsTheCheck) {
  BoardRig rig;
  rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  rig.files.setFile("ACTIVITY.001", "x\r\n");
  rig.files.setFile("QUILLBAY.POS",
                    "ACTIVITY.001 length=0 head=cbf29ce484222325 tail=cbf29ce484222325\r\n");
  FaultyFileSystem faulty(rig.files);
  faulty.beforeEach([](const FaultyFileSystem::Operation& operation) {
    // Thrown before any operation on that file, of whatever kind, so the check is interrupted at
    // its first touch of QUILLBAY.POS.
    if (operation.name.ends_with("QUILLBAY.POS")) throw Interrupted(15);
  });
  // Incremental, so that QUILLBAY.POS is used.
  const BoardRig::Checked checked = rig.check(faulty, true);
  EXPECT_EQ(checked.status, 128 + 15);
  // A stop is not a failure: nothing may be told about it as a warning or an error.
  EXPECT_EQ(checked.errors, "");
  EXPECT_EQ(rig.files.openFiles(), 0);
}

// The figures the check gives for the run it foresees are those of that run,
// the size of its report included, and the check leaves no file behind.
TEST(CheckRunTest, ItsStatsAreThoseOfTheRunItForesees) {
  BoardRig rig;
  rig.clock.set({1992, 3, 7, 15, 45, 0, 0});
  rig.files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001,002\r\n");
  std::string log;
  // Seven names give a full row and a partial one, so the foreseen size has to take in both forms.
  for (int i = 0; i < 7; ++i) log += BoardRig::entry("NAME" + std::to_string(i) + ".ZIP");
  rig.files.setFile("ACTIVITY.001",
                    log + "      * File [UP.ZIP] UPLOADED\r\n      * File [X] near\r\n");
  rig.files.setFile("ACTIVITY.002", "other\r\n");
  // The check has to come before the run on this one board: it leaves the files as they were,
  // while the run writes the report.
  const BoardRig::Checked checked = rig.check();
  ASSERT_EQ(checked.status, 0) << checked.out;
  const RunStats& foreseen = checked.stats;
  // The three files set above and nothing else: no report and no temporary.
  EXPECT_EQ(rig.files.fileNames(),
            (std::vector<std::string>{"C:\\board\\ACTIVITY.001", "C:\\board\\ACTIVITY.002",
                                      "C:\\board\\QUILLBAY.DAT"}));

  const BoardRig::Ran ran = rig.run();
  ASSERT_EQ(ran.status, 0);
  // The size foreseen without a report being left is held against the file that the run really
  // wrote.
  EXPECT_EQ(foreseen.reportBytes, rig.files.file("DAILYDL.BBS").size());
  EXPECT_EQ(summary(foreseen, 0), summary(ran.stats, 0));
  EXPECT_EQ(foreseen.downloads, 7u);
  EXPECT_EQ(foreseen.reportPath, "/board/DAILYDL.BBS");
  ASSERT_EQ(foreseen.logs.size(), 2u);
  EXPECT_EQ(foreseen.logs[0].uploads, 1u);
  // The line for X has the form of an entry but ends in another word, so it is counted as a near
  // miss and not as a download.
  EXPECT_EQ(foreseen.logs[0].nearMisses, 1u);
  // The log was read to its end: "other" and CR LF are 7 bytes.
  EXPECT_EQ(foreseen.logs[1].to, 7u);
}

}  // namespace
}  // namespace quillbay
