#include "run/CheckRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/Screen.h"
#include "host/Failure.h"
#include "host/StopFlag.h"
#include "run/RunSequence.h"
#include "testing/FakeClock.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

const std::string kCrLf = "\r\n";

TEST(CheckRunTest, TellsWhereARunWouldEndAndLeavesTheDirectoryAsItWas) {
  struct Case {
    const char* name;
    std::optional<std::string> config;  // none: no QUILLBAY.DAT
    int status;
    std::string last;  // the last line told
  } cases[] = {
      {"finishes", "DAILYDL\r\n001,001\r\n", 0, "a run would finish: 2 downloads in 2 logs"},
      {"no configuration", std::nullopt, 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT not found"},
      {"first line begins with 0", "0\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing [path][filename]"},
      {"report base too long", "DAILYDLXX\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"report directory missing", "\\NOPE\\DAILYDL\r\n001\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"first log missing", "DAILYDL\r\nMIA\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)"},
      {"second log missing", "DAILYDL\r\n001,MIA\r\n", 1,
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY could not find ACTIVITY.MIA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem files;
    if (c.config) files.setFile("QUILLBAY.DAT", *c.config);
    files.setFile("ACTIVITY.001", "      * File [ONE.ZIP] sent" + kCrLf);
    files.setFile("DAILYDL.BBS", "older report");
    files.setFile("QUILLBAY.ERR", "older record");
    const std::vector<std::string> namesBefore = files.fileNames();
    StopFlag stop;
    std::ostringstream out;
    std::ostringstream errors;

    EXPECT_EQ(CheckRun(files, files, stop, out, errors).run(), c.status);
    const std::string told = out.str();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.substr(told.rfind('\n', told.size() - 2) + 1), c.last + "\n") << told;
    EXPECT_EQ(errors.str(), "");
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
  MemoryFileSystem files;
  StopFlag stop;
  std::ostringstream out;
  std::ostringstream errors;
  CheckRun check(files, files, stop, out, errors);
  check.setAccount("user bbs (uid 1001, gid 1001)");
  EXPECT_EQ(check.run(), 1);
  EXPECT_TRUE(
      out.str().starts_with("a run would work as user bbs (uid 1001, gid 1001)\n"
                            "QUILLBAY.DAT: cannot open"))
      << out.str();
}

TEST(CheckRunTest, TriesWhatARunWillWriteAndFailsWithTheReason) {
  // Each trial refused in turn by the host: the reason, then what a run would
  // then meet. A missing QUILLBAY.ERR is tried by a temporary beside it.
  struct Case {
    const char* what;
    bool errorLog;  // QUILLBAY.ERR exists
    FaultyFileSystem::Kind kind;
    std::string name;  // of the refused operation's file
    std::string told;  // the last two lines told
  } cases[] = {
      {"the report's temporary", true, FaultyFileSystem::Kind::Create, "C:\\board\\DAILYDL.BBS",
       "report: cannot create C:\\board\\DAILYDL.BBS: injected failure\n"
       "a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
       "extension(s)\n"},
      {"QUILLBAY.ERR opened to append", true, FaultyFileSystem::Kind::OpenReadWrite,
       "C:\\board\\QUILLBAY.ERR",
       "QUILLBAY.ERR: cannot open C:\\board\\QUILLBAY.ERR: injected failure\n"
       "a run could not record a failure in QUILLBAY.ERR\n"},
      {"a temporary beside a missing QUILLBAY.ERR", false, FaultyFileSystem::Kind::Create,
       "C:\\board\\QUILLBAY.ERR",
       "QUILLBAY.ERR: cannot create C:\\board\\QUILLBAY.ERR: injected failure\n"
       "a run could not record a failure in QUILLBAY.ERR\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem memory;
    memory.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
    memory.setFile("ACTIVITY.001", "x\r\n");
    if (c.errorLog) memory.setFile("QUILLBAY.ERR", "older record");
    const std::vector<std::string> namesBefore = memory.fileNames();
    StopFlag stop;
    int refused = 0;
    {
      FaultyFileSystem faulty(memory);
      std::ostringstream out;
      std::ostringstream errors;
      ASSERT_EQ(CheckRun(faulty, memory, stop, out, errors).run(), 0) << out.str();
      for (std::size_t k = 0; k < faulty.log().size(); ++k) {
        if (faulty.log()[k].kind == c.kind && faulty.log()[k].name == c.name) refused = int(k) + 1;
      }
    }
    ASSERT_GT(refused, 0);
    FaultyFileSystem faulty(memory);
    faulty.failAt(refused, FaultyFileSystem::Mode::FailOnce);
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(CheckRun(faulty, memory, stop, out, errors).run(), 1);
    const std::string told = out.str();
    EXPECT_TRUE(told.ends_with(c.told)) << told;
    EXPECT_EQ(memory.fileNames(), namesBefore);
    EXPECT_EQ(memory.openFiles(), 0);
  }
}

TEST(CheckRunTest, TellsAMissingReportFromOneTheHostRefuses) {
  struct Case {
    const char* what;
    bool directory;  // the report's name is a directory; else it is missing
    std::string told;
  } cases[] = {
      {"missing", false, "report: C:\\board\\DAILYDL.BBS (/board/DAILYDL.BBS), created by a run"},
      {"a directory", true, "report: cannot create C:\\board\\DAILYDL.BBS: Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
    files.setFile("ACTIVITY.001", "x\r\n");
    if (c.directory) files.makeDirectory("DAILYDL.BBS");
    StopFlag stop;
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(CheckRun(files, files, stop, out, errors).run(), c.directory ? 1 : 0);
    EXPECT_NE(out.str().find(c.told + "\n"), std::string::npos) << out.str();
  }
}

// How many times the record holds an open for reading of name.
long readOpens(const MemoryFileSystem& files, const std::string& name) {
  return std::count(files.record().begin(), files.record().end(), "openRead C:\\board\\" + name);
}

TEST(CheckRunTest, AgreesWithTheRunOnWhatARunDoesAfterAnyNumberOfSlots) {
  const std::string noExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
  struct Case {
    int slots;         // extensions 101, 102, ... in QUILLBAY.DAT, one per line
    int logs;          // the logs a run reads, each once
    int status;        // the run's and the check's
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
    MemoryFileSystem board;
    MemoryFileSystem checked;
    for (MemoryFileSystem* files : {&board, &checked}) {
      std::string config = "DAILYDL" + kCrLf;
      for (int i = 1; i <= c.slots; ++i) {
        const std::string extension = std::to_string(100 + i);
        config += extension + kCrLf;
        files->setFile("ACTIVITY." + extension,
                       "      * File [F" + extension + ".ZIP] sent" + kCrLf);
      }
      files->setFile("QUILLBAY.DAT", config);
    }

    FakeClock clock;
    clock.set({1992, 3, 7, 6, 5, 0, 0});
    StopFlag stop;
    RecordingScreenOutput display;
    ScriptedKeys keys;
    Screen screen(display, clock, stop, keys);
    std::ostringstream runErrors;
    Ledger ledger(board, board);
    EXPECT_EQ(RunSequence(board, ledger, clock, stop, screen, runErrors).run(), c.status);
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(CheckRun(checked, checked, stop, out, errors).run(), c.status);
    const std::string told = out.str();
    EXPECT_EQ(told.substr(told.rfind('\n', told.size() - 2) + 1), c.told + "\n") << told;

    for (int i = 1; i <= c.slots; ++i) {
      const std::string name = "ACTIVITY." + std::to_string(100 + i);
      const long opens = i <= c.logs ? 1 : 0;
      EXPECT_EQ(readOpens(board, name), opens) << name;
      EXPECT_EQ(readOpens(checked, name), opens) << name;
    }
    if (c.status != 0) {
      EXPECT_FALSE(board.hasFile("DAILYDL.BBS"));
      continue;
    }
    // Whatever ends the walk, the report has its closing part.
    const std::string& report = board.file("DAILYDL.BBS");
    const std::string total = " @0B@A total of@0C@ " + std::to_string(c.logs) +
                              " @0B@files have been downloaded as of 6:05am" + kCrLf;
    EXPECT_NE(report.find(total), std::string::npos);
    EXPECT_TRUE(report.ends_with("@07@" + kCrLf + "@PAUSE@" + kCrLf));
    EXPECT_EQ(report.find("F" + std::to_string(101 + c.logs) + ".ZIP"), std::string::npos);
  }
}

TEST(CheckRunTest, GivesTheRunsWarningsAboutWhatItReads) {
  const std::string kWarning = "quillbay: warning: ";
  const std::string sent = "      * File [ONE.ZIP] sent" + kCrLf;
  std::string slots;
  for (int i = 0; i < 25; ++i) slots += "001" + kCrLf;
  std::string eleven;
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
  for (char c = 'a'; c < 'i'; ++c) {
    longFields += std::string(20000, c) + kCrLf;
    cutFields += std::string(c == 'a' ? "\"" : ", \"") + std::string(49, c) + "..." +
                 std::string(48, c) + "\"";
  }
  struct Case {
    const char* what;
    std::string config;
    std::string log;
    std::string report;  // the report's name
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
    MemoryFileSystem board;
    MemoryFileSystem checked;
    for (MemoryFileSystem* files : {&board, &checked}) {
      files->setFile("QUILLBAY.DAT", c.config);
      files->setFile("ACTIVITY.001", c.log);
    }
    FakeClock clock;
    StopFlag stop;
    RecordingScreenOutput display;
    ScriptedKeys keys;
    Screen screen(display, clock, stop, keys);
    std::ostringstream runErrors;
    Ledger ledger(board, board);
    EXPECT_EQ(RunSequence(board, ledger, clock, stop, screen, runErrors).run(),
              RunSequence::kFinished);
    EXPECT_EQ(runErrors.str(), c.warnings);
    ASSERT_TRUE(board.hasFile(c.report));
    if (c.log != sent) {
      const std::string names = "@CLS@X.ZIP    A@B           @CLS@X.ZIP    @\x1b[2J";
      EXPECT_NE(board.file(c.report).find(names), std::string::npos) << "the names as they are";
    }
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(CheckRun(checked, checked, stop, out, errors).run(), 0) << out.str();
    EXPECT_EQ(errors.str(), c.warnings);
  }
}

TEST(CheckRunTest, StopSignalEndsTheCheck) {
  MemoryFileSystem files;
  files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  files.setFile("ACTIVITY.001", "x\r\n");
  StopFlag stop;
  stop.raise(15);
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(CheckRun(files, files, stop, out, errors).run(), 128 + 15);
  EXPECT_EQ(files.openFiles(), 0);
}

// A stop that comes while an incremental check waits to open QUILLBAY.POS (a
// lease the file system waits on) ends the check as any other stop does.
TEST(CheckRunTest, StopSignalWhileQuillbayPosIsOpenedEndsTheCheck) {
  MemoryFileSystem files;
  files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001\r\n");
  files.setFile("ACTIVITY.001", "x\r\n");
  files.setFile("QUILLBAY.POS",
                "ACTIVITY.001 length=0 head=cbf29ce484222325 tail=cbf29ce484222325\r\n");
  FaultyFileSystem faulty(files);
  faulty.beforeEach([](const FaultyFileSystem::Operation& operation) {
    if (operation.name.ends_with("QUILLBAY.POS")) throw Interrupted(15);
  });
  StopFlag stop;
  std::ostringstream out;
  std::ostringstream errors;
  CheckRun check(faulty, files, stop, out, errors);
  check.setIncremental(true);
  EXPECT_EQ(check.run(), 128 + 15);
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(files.openFiles(), 0);
}

// The figures the check gives for the run it foresees are those of that run,
// the size of its report included, and the check leaves no file behind.
TEST(CheckRunTest, ItsStatsAreThoseOfTheRunItForesees) {
  MemoryFileSystem files;
  files.setFile("QUILLBAY.DAT", "DAILYDL\r\n001,002\r\n");
  std::string log;
  for (int i = 0; i < 7; ++i) log += "      * File [NAME" + std::to_string(i) + ".ZIP] sent\r\n";
  files.setFile("ACTIVITY.001",
                log + "      * File [UP.ZIP] UPLOADED\r\n      * File [X] near\r\n");
  files.setFile("ACTIVITY.002", "other\r\n");
  FakeClock clock({1992, 3, 7, 15, 45, 0, 0});
  StopFlag stop;
  std::ostringstream out;
  std::ostringstream errors;
  CheckRun check(files, files, stop, out, errors);
  check.setClock(clock);
  ASSERT_EQ(check.run(), 0) << out.str();
  const RunStats foreseen = check.stats();
  EXPECT_EQ(files.fileNames(),
            (std::vector<std::string>{"C:\\board\\ACTIVITY.001", "C:\\board\\ACTIVITY.002",
                                      "C:\\board\\QUILLBAY.DAT"}));

  RecordingScreenOutput display;
  ScriptedKeys keys;
  Screen screen(display, clock, stop, keys);
  Ledger ledger(files, files);
  RunSequence run(files, ledger, clock, stop, screen, errors);
  ASSERT_EQ(run.run(), 0);
  const RunStats& done = run.stats();
  EXPECT_EQ(foreseen.reportBytes, files.file("DAILYDL.BBS").size());
  EXPECT_EQ(done.reportBytes, files.file("DAILYDL.BBS").size());
  EXPECT_EQ(foreseen.downloads, 7u);
  EXPECT_EQ(foreseen.reportDosName, done.reportDosName);
  EXPECT_EQ(foreseen.reportPath, "/board/DAILYDL.BBS");
  ASSERT_EQ(foreseen.logs.size(), 2u);
  ASSERT_EQ(done.logs.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const RunStats::Log& a = foreseen.logs[i];
    const RunStats::Log& b = done.logs[i];
    EXPECT_EQ(
        (std::vector<std::uint64_t>{a.from, a.to, a.lines, a.downloads, a.uploads, a.nearMisses}),
        (std::vector<std::uint64_t>{b.from, b.to, b.lines, b.downloads, b.uploads, b.nearMisses}));
    EXPECT_EQ(a.dosName, b.dosName);
  }
  EXPECT_EQ(foreseen.logs[0].uploads, 1u);
  EXPECT_EQ(foreseen.logs[0].nearMisses, 1u);
  EXPECT_EQ(foreseen.logs[1].to, 7u);
}

}  // namespace
}  // namespace quillbay
