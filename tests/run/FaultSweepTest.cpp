// Fails every file operation of a whole run in turn, once, from there on, and
// as a short write (a full disk), and checks what each run leaves behind: the
// route of the phase in force, exactly two new lines in QUILLBAY.ERR, the
// configuration and the logs untouched, the earlier report exactly as it was
// (or still absent), no new file but QUILLBAY.ERR, and no file left open.
#include "ledger/Ledger.h"
#include "run/RunSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/FakeClock.h"
#include "testing/FaultyFileSystem.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {
namespace {

using Kind = FaultyFileSystem::Kind;
using Mode = FaultyFileSystem::Mode;

const std::string kCrLf = "\r\n";
const std::string kReportName = "DAILYDL.BBS";

// What the run's context said when one file operation was made.
struct Moment {
  RunPhase phase;
  std::string extension;
  std::uint64_t total;
};

// The route messages, by the phase in force.
std::string messageFor(const Moment& moment) {
  switch (moment.phase) {
    case RunPhase::ConfigOpen:
      return "QUILLBAY.DAT not found";
    case RunPhase::ConfigPath:
      return "QUILLBAY.DAT is missing [path][filename]";
    case RunPhase::ExtensionsAndFirstLog:
      return "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
    case RunPhase::LogScan:
      return "QUILLBAY could not find ACTIVITY." + moment.extension;
    case RunPhase::Startup:
      break;
  }
  ADD_FAILURE() << "a file operation in Startup";
  return {};
}

// The two lines of a failure on 15 June 1994 at 21:30.
std::string errorLines(const std::string& message) {
  return "06-15-94      21:30         " + message + kCrLf + std::string(79, '-') + kCrLf;
}

std::string logOf(const std::vector<std::string>& names, const std::string& who) {
  std::string log = "06-15-94 08:01 " + who + " logged on at 14400 baud" + kCrLf;
  for (const std::string& name : names) {
    log += "      * Read message 12 in MAIN from SYSOP about the new upload area" + kCrLf;
    log += "      * File [" + name + "] downloaded (XMODEM-1K, 1745 cps)" + kCrLf;
  }
  log += "      * File [NEWGAME.ZIP] UPLOADED by " + who + kCrLf;
  log += "06-15-94 08:47 " + who + " logged off, 46 minutes on line" + kCrLf;
  return log;
}

// Written in the same form by an earlier run; the Ctrl-Z is where new lines go.
std::string errorLinesOfAnOlderFailure() {
  return "01-02-94      03:04         QUILLBAY.DAT not found" + kCrLf + std::string(79, '-') +
         kCrLf + "\x1a";
}

// A board of three logs holding 23 downloads, so that name rows fill across
// logs and the report hands over a block while the logs are scanned; an older
// report; and an error log that ends with a Ctrl-Z.
std::map<std::string, std::string> board() {
  return {
      {"QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf + "003" + kCrLf},
      {"ACTIVITY.001",
       logOf({"GAMES.ZIP", "PKZ204G.EXE", "TETRIS.ZIP", "QMODEM.ZIP", "DOOM1.ZIP", "ANSI.TXT",
              "NODELIST.A12", "BLUEWAVE.ZIP", "TELIX.ZIP", "FILES.BBS", "GIF2PCX.ZIP", "HELLO.DOC"},
             "JOHN DOE")},
      {"ACTIVITY.002", logOf({"ARJ241.EXE", "LHA213.EXE", "GAMES.ZIP", "MODEM.FAQ", "LIST96A.ZIP",
                              "CHESS.ZIP", "SOUNDS.ZIP", "FONTS.ZIP"},
                             "MARY ROE")},
      {"ACTIVITY.003", logOf({"ZMODEM.DOC", "TETRIS.ZIP", "UTIL.ZIP"}, "BOB SMITH")},
      {kReportName, "an older report" + kCrLf},
      {"QUILLBAY.ERR", errorLinesOfAnOlderFailure()},
  };
}

struct Outcome {
  int status = -1;
  std::string errors;
  std::map<std::string, std::string> files;  // every file of the board afterwards
  std::vector<std::string> names;            // every file name afterwards
  std::vector<FaultyFileSystem::Operation> log;
  std::vector<Moment> moments;  // only for an observed run
  int faults = 0;
  int openFiles = -1;
};

Outcome runBoard(const std::map<std::string, std::string>& files, int k, Mode mode, bool observed) {
  MemoryFileSystem memory;
  for (const auto& [name, bytes] : files) memory.setFile(name, bytes);
  FaultyFileSystem faulty(memory);
  faulty.failAt(k, mode);
  Outcome outcome;
  const RunSequence* watched = nullptr;
  if (observed) {
    faulty.beforeEach([&](const FaultyFileSystem::Operation&) {
      const RunContext& context = watched->context();
      outcome.moments.push_back(
          {context.RunPhase, context.CurrentExtension, context.DownloadTotal});
    });
  }

  FakeClock clock({1994, 6, 15, 21, 30, 0, 0});
  RecordingScreenOutput display;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen(display, clock, stop, keys);
  std::ostringstream errors;
  {
    Ledger ledger(faulty, memory);
    RunSequence sequence(faulty, ledger, clock, stop, screen, errors);
    watched = &sequence;
    EXPECT_NO_THROW(outcome.status = sequence.run());
  }
  outcome.errors = errors.str();
  for (const auto& entry : files)
    if (memory.hasFile(entry.first)) outcome.files[entry.first] = memory.file(entry.first);
  for (const char* name : {"QUILLBAY.ERR", "DAILYDL.BBS"})
    if (memory.hasFile(name)) outcome.files[name] = memory.file(name);
  outcome.names = memory.fileNames();
  outcome.log = faulty.log();
  outcome.faults = faulty.faults();
  outcome.openFiles = faulty.openFiles() + memory.openFiles();
  return outcome;
}

bool isReport(const FaultyFileSystem::Operation& op, Kind kind) {
  return op.kind == kind && op.name.size() >= kReportName.size() &&
         op.name.compare(op.name.size() - kReportName.size(), kReportName.size(), kReportName) == 0;
}

// The clean run of a board and what it tells about each of its operations.
struct Sweep {
  std::map<std::string, std::string> files;
  Outcome clean;
  std::size_t createAt = 0;   // the operation that creates the new report
  std::size_t routeFrom = 0;  // the first operation of the route (0: the run finishes)

  explicit Sweep(std::map<std::string, std::string> boardFiles) : files(std::move(boardFiles)) {
    clean = runBoard(files, 0, Mode::FailOnce, true);
    for (std::size_t j = 1; j <= clean.log.size(); ++j) {
      if (isReport(clean.log[j - 1], Kind::Create)) createAt = j;
      // A route begins by opening QUILLBAY.ERR.
      const FaultyFileSystem::Operation& op = clean.log[j - 1];
      if (op.kind == Kind::OpenReadWrite && op.name.ends_with("QUILLBAY.ERR") && routeFrom == 0)
        routeFrom = j;
    }
  }

  int operations() const { return static_cast<int>(clean.log.size()); }
  const std::string& cleanReport() const { return clean.files.at(kReportName); }

  // The first operation that meets a fault, 0 when none does.
  std::size_t firstFault(int k, Mode mode) const {
    for (std::size_t j = static_cast<std::size_t>(k); j <= clean.log.size(); ++j) {
      bool write = clean.log[j - 1].kind == Kind::Write;
      switch (mode) {
        case Mode::FailOnce:
        case Mode::FailFromHereOn:
          return j;
        case Mode::ShortWriteOnce:
          return write ? j : 0;
        case Mode::ShortWritesFromHereOn:
          if (write) return j;
          break;
      }
    }
    return 0;
  }

  // The file names a failed run leaves: the board's, and QUILLBAY.ERR.
  std::vector<std::string> namesAfterAFailure() const {
    MemoryFileSystem memory;
    for (const auto& entry : files) memory.setFile(entry.first, entry.second);
    memory.setFile("QUILLBAY.ERR", "");
    return memory.fileNames();
  }
};

class FaultSweepTest : public ::testing::Test {
 protected:
  // Sweeps every operation of the board's clean run in every mode.
  static void sweep(const Sweep& s) {
    const std::string oldErr = s.files.at("QUILLBAY.ERR");
    const std::string errBase = oldErr.substr(0, oldErr.size() - 1);  // without its Ctrl-Z
    int runs = 0;
    const std::vector<std::string> names = s.namesAfterAFailure();
    for (Mode mode : {Mode::FailOnce, Mode::FailFromHereOn, Mode::ShortWriteOnce,
                      Mode::ShortWritesFromHereOn}) {
      bool repeats = mode == Mode::FailFromHereOn || mode == Mode::ShortWritesFromHereOn;
      for (int k = 1; k <= s.operations(); ++k) {
        const FaultyFileSystem::Operation& op = s.clean.log[k - 1];
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", operation " +
                     std::to_string(k) + ": " + std::string(FaultyFileSystem::kindName(op.kind)) +
                     " " + op.name);
        Outcome got = runBoard(s.files, k, mode, false);
        ++runs;
        std::size_t f = s.firstFault(k, mode);

        EXPECT_EQ(got.openFiles, 0);
        for (const char* name : {"QUILLBAY.DAT", "ACTIVITY.001", "ACTIVITY.002", "ACTIVITY.003"}) {
          if (s.files.count(name)) {
            EXPECT_EQ(got.files.at(name), s.files.at(name)) << name;
          }
        }
        if (f == 0) {
          // No fault met: the run is the clean one.
          EXPECT_EQ(got.faults, 0);
          EXPECT_EQ(got.status, s.clean.status);
          EXPECT_EQ(got.files, s.clean.files);
          EXPECT_EQ(got.names, s.clean.names);
          continue;
        }
        EXPECT_GE(got.faults, 1);
        bool inRoute = s.routeFrom != 0 && f >= s.routeFrom;
        const std::string message = messageFor(s.clean.moments[f - 1]);
        int status = inRoute || repeats ? RunSequence::kUnrouted : RunSequence::kRouted;
        EXPECT_EQ(got.status, status);

        const std::string& err = got.files.at("QUILLBAY.ERR");
        if (status == RunSequence::kRouted) {
          EXPECT_EQ(err, errBase + errorLines(message));
          // The cause on the errors stream: the failed operation, then the message.
          const std::string recorded = " (recorded in QUILLBAY.ERR as \"" + message + "\")\n";
          EXPECT_EQ(got.errors.find("quillbay: cannot "), 0u) << got.errors;
          EXPECT_TRUE(got.errors.ends_with(recorded)) << got.errors;
          EXPECT_EQ(got.errors.find('\n'), got.errors.size() - 1) << got.errors;
        } else {
          // The route itself failed: one line on the errors stream; the error log
          // keeps its old text and at most a beginning of the new lines.
          std::string lines = inRoute ? errorLines(messageFor(s.clean.moments[s.routeFrom - 2]))
                                      : errorLines(message);
          if (err != oldErr) {
            EXPECT_EQ(err.compare(0, errBase.size(), errBase), 0);
            EXPECT_EQ(lines.compare(0, err.size() - errBase.size(), err, errBase.size()), 0);
          }
          EXPECT_FALSE(got.errors.empty());
          EXPECT_EQ(got.errors.find('\n'), got.errors.size() - 1) << got.errors;
        }

        // The earlier report is exactly as it was, or still absent, and no new
        // report was left behind.
        EXPECT_EQ(got.files.count(kReportName), s.files.count(kReportName));
        if (s.files.count(kReportName)) {
          EXPECT_EQ(got.files.at(kReportName), s.files.at(kReportName));
        }
        // Every file of the board is still there, and no temporary is left;
        // what another output keeps beside them is its own matter.
        for (const std::string& name : names) {
          EXPECT_NE(std::find(got.names.begin(), got.names.end(), name), got.names.end()) << name;
        }
        for (const std::string& name : got.names) {
          EXPECT_EQ(name.find("\\."), std::string::npos) << name;
        }
      }
    }
    RecordProperty("runs", runs);
  }
};

TEST_F(FaultSweepTest, EveryOperationOfAFinishedRunFailedInTurn) {
  Sweep s(board());
  ASSERT_EQ(s.clean.status, RunSequence::kFinished);
  ASSERT_EQ(s.clean.files.at("QUILLBAY.ERR"), errorLinesOfAnOlderFailure());
  ASSERT_GT(s.createAt, 0u);
  // The board is built so that a block reaches the report while logs are read.
  std::size_t firstReportWrite = 0;
  for (std::size_t j = s.clean.log.size(); j > 0; --j)
    if (isReport(s.clean.log[j - 1], Kind::Write)) firstReportWrite = j;
  ASSERT_EQ(s.clean.moments[firstReportWrite - 1].phase, RunPhase::LogScan);
  ASSERT_LT(firstReportWrite, s.clean.log.size() - 2);
  // Its operations fall under every route, at the boundaries the order of
  // opens gives: QUILLBAY.DAT is opened under ConfigOpen and its first block
  // read under ConfigPath; the rest of it, the report's creation and the open
  // of the first log fall under ExtensionsAndFirstLog; all later ones under
  // LogScan.
  RunPhase phase = RunPhase::ConfigOpen;
  for (std::size_t j = 1; j <= s.clean.log.size(); ++j) {
    const FaultyFileSystem::Operation& op = s.clean.log[j - 1];
    bool config = op.name.find("QUILLBAY.DAT") != std::string::npos;
    if (config && op.kind == Kind::Read)
      phase =
          phase == RunPhase::ConfigOpen ? RunPhase::ConfigPath : RunPhase::ExtensionsAndFirstLog;
    if (config && op.kind == Kind::Close) phase = RunPhase::ExtensionsAndFirstLog;
    EXPECT_EQ(s.clean.moments[j - 1].phase, phase)
        << "operation " << j << ": " << FaultyFileSystem::kindName(op.kind) << " " << op.name;
    if (op.kind == Kind::OpenRead && op.name.find("ACTIVITY.") != std::string::npos)
      phase = RunPhase::LogScan;
  }
  sweep(s);
}

TEST_F(FaultSweepTest, EveryOperationOfARoutedRunFailedInTurn) {
  // The log of slot 3 is missing: the run takes the LogScan route itself, so
  // the sweep reaches every operation of the route too.
  std::map<std::string, std::string> files = board();
  files.erase("ACTIVITY.003");
  Sweep s(files);
  ASSERT_EQ(s.clean.status, RunSequence::kRouted);
  ASSERT_GT(s.routeFrom, 0u);
  ASSERT_EQ(s.clean.files.at("QUILLBAY.ERR"),
            errorLinesOfAnOlderFailure().substr(0, errorLinesOfAnOlderFailure().size() - 1) +
                errorLines("QUILLBAY could not find ACTIVITY.003"));
  sweep(s);
}

TEST_F(FaultSweepTest, EveryOperationOfARunWithoutAnEarlierReportFailedInTurn) {
  // The same routed board with no report yet: after every failure there is
  // still none.
  std::map<std::string, std::string> files = board();
  files.erase("ACTIVITY.003");
  files.erase(kReportName);
  Sweep s(files);
  ASSERT_EQ(s.clean.status, RunSequence::kRouted);
  EXPECT_EQ(s.clean.files.count(kReportName), 0u);
  sweep(s);
}

}  // namespace
}  // namespace quillbay
