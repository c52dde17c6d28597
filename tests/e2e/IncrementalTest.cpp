// Incremental runs of the real program: a kill -9 at each step of putting the
// report in place, a plain run in between, the check's account of where each
// log would begin, a damaged QUILLBAY.POS, a run that waits while another holds
// the board, and the JSON summary read by a JSON parser.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "PtyRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Runs the built quillbay program as a child process on a scratch board and judges it from
// outside, by its exit status, its messages and the files it leaves. The fixture writes the
// settings file, a test writes or grows the activity logs, and the names read back from
// DAILYDL.BBS show which part of each log a run took in. Runs hand state on through files in the
// board directory, chiefly QUILLBAY.POS, so the order of writes and runs within a test matters. A
// derived fixture adds a second process that holds a lock on the board.
const std::string kCrLf = "\r\n";

// A log line for a sent file, without its line end. With a five-character name such as A.ZIP it is
// 14 + 5 + 6 = 25 bytes, and entry() makes it 27; the byte counts expected further down rest on
// this.
std::string download(const std::string& name) { return "      * File [" + name + "] sent"; }
std::string entry(const std::string& name) { return download(name) + kCrLf; }

class IncrementalTest : public ::testing::Test {
 protected:
  // The settings name the report DAILYDL and one log, extension 001. Tests that need other logs
  // overwrite this file.
  IncrementalTest() { put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf); }

  // Replaces the whole content. Binary mode keeps CR, LF and Ctrl-Z bytes exactly as given.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(board.path() / name, std::ios::binary) << bytes;
  }
  // Leaves the earlier bytes alone, so to the next incremental run the log has grown and not
  // changed.
  void append(const std::string& name, const std::string& bytes) const {
    std::ofstream(board.path() / name, std::ios::binary | std::ios::app) << bytes;
  }
  std::string file(const std::string& name) const { return readWholeFile(board.path() / name); }
  // The words in before go in front of the program's path, so a test can run it under env and
  // strace; the arguments follow the path. The board is the working directory, where the program
  // finds its files.
  ProgramRun quillbay(std::vector<std::string> arguments, std::vector<std::string> before = {}) {
    before.push_back(QUILLBAY_BINARY);
    before.insert(before.end(), arguments.begin(), arguments.end());
    return ProgramRun::of(before, board.path());
  }
  static bool have(const std::vector<std::string>& probe) {
    return ProgramRun::of(probe, ".").status == 0;
  }

  // The names the report lists, in order.
  std::vector<std::string> listed() const {
    std::vector<std::string> names;
    std::istringstream words(file("DAILYDL.BBS"));
    for (std::string word; words >> word;) {
      // Duplicates are kept, since tests count how often a name is listed. Splitting at white
      // space is enough because the test names hold none.
      if (word.ends_with(".ZIP")) names.push_back(word);
    }
    return names;
  }

  ScratchDir board;
};

// strace stops the second run with SIGKILL as it enters the chosen call: the
// file flushes and renames of the new QUILLBAY.POS with its pending lines, of
// the report and of QUILLBAY.POS without them. The history is left alone here;
// HistoryRunTest kills the runs that keep it.
TEST_F(IncrementalTest, AKillAtEachStepOfTheCommitListsEachDownloadOnce) {
  if (!straceMayTrace()) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  const std::vector<std::string> kills{"fsync:when=1", "renameat:when=1", "fsync:when=2",
                                       "fsync:when=3", "renameat:when=2", "fsync:when=4",
                                       "fsync:when=5", "renameat:when=3", "fsync:when=6"};
  for (const bool plainBetween : {false, true}) {
    for (const std::string& kill : kills) {
      SCOPED_TRACE(kill + (plainBetween ? ", then a plain run" : ""));
      for (const auto& left : fs::directory_iterator(board.path())) fs::remove(left.path());
      put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
      put("ACTIVITY.001", entry("A1.ZIP") + entry("A2.ZIP") + download("B1.ZIP"));
      ASSERT_EQ(quillbay({"--incremental", "--no-history"}).status, 0);
      std::map<std::string, int> times;
      const auto count = [&] {
        for (const std::string& name : listed()) ++times[name];
      };
      count();
      const std::string first = file("DAILYDL.BBS");

      append("ACTIVITY.001", kCrLf + entry("B2.ZIP"));
      const std::string call = kill.substr(0, kill.find(':'));
      const std::string when = kill.substr(kill.find(':') + 1);
      const ProgramRun killed =
          quillbay({"--incremental", "--no-history"},
                   {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
                    "trace=" + call, "-e", "inject=" + call + ":signal=KILL:" + when});
      ASSERT_EQ(killed.status, 128 + 9) << killed.err;
      if (file("DAILYDL.BBS") != first) count();
      if (plainBetween) {
        ASSERT_EQ(quillbay({}).status, 0);
      }

      append("ACTIVITY.001", entry("C1.ZIP"));
      const ProgramRun last = quillbay({"--incremental", "--no-history"});
      ASSERT_EQ(last.status, 0) << last.err;
      count();
      for (const char* name : {"A1.ZIP", "A2.ZIP", "B1.ZIP", "B2.ZIP", "C1.ZIP"}) {
        if (plainBetween) {
          EXPECT_GE(times[name], 1) << name;
        } else {
          EXPECT_EQ(times[name], 1) << name;
        }
      }
      // What the killed run left was removed.
      EXPECT_EQ(namesIn(board.path()), (std::set<std::string>{"ACTIVITY.001", "DAILYDL.BBS",
                                                              "QUILLBAY.DAT", "QUILLBAY.POS"}));
    }
  }
}

// Each rule of where a log's scan begins, by the real program: the log as the
// first incremental run finds it, then as the second finds it (a new file in
// its place each time, as a restored or copied log is), the names the second
// run lists and the warning it gives.
TEST_F(IncrementalTest, EachLogBeginsAfterItsUnchangedPartOrAtItsStartWithAWarning) {
  const std::string ab = entry("A.ZIP") + entry("B.ZIP");
  // Over 8 KiB, where the two fingerprinted pieces of 4 KiB are different bytes.
  const std::string big = std::string(9000, 'x') + kCrLf + entry("A.ZIP");
  const int bigBytes = static_cast<int>(2 * big.size());
  const std::string warned = "quillbay: warning: C:";
  // No file beside the log holds what was read of it before.
  const auto lost = [](int bytes) {
    return "what its earlier file gained after byte " + std::to_string(bytes) +
           " could not be read, as no file in its directory whose name begins with ACTIVITY.001 "
           "holds the part read before (see \"Rotating the logs\" in the README)\n";
  };
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::vector<std::string> names;
    std::string warning;  // the end of the warning line; empty: no warning
  } cases[] = {
      {"grown, a copy of the same bytes and more", ab, ab + entry("C.ZIP"), {"C.ZIP"}, ""},
      {"unchanged", ab, ab, {}, ""},
      {"shorter",
       ab,
       entry("C.ZIP"),
       {"C.ZIP"},
       "ACTIVITY.001) is shorter than the part read before: read from its start again; " +
           lost(54)},
      {"rewritten",
       ab,
       entry("X.ZIP") + entry("B.ZIP") + entry("C.ZIP"),
       {"X.ZIP", "B.ZIP", "C.ZIP"},
       "ACTIVITY.001) changed in the part read before: read from its start again; " + lost(54)},
      {"a last line without its CR is held back",
       entry("A.ZIP") + download("B.ZIP"),
       entry("A.ZIP") + entry("B.ZIP"),
       {"B.ZIP"},
       ""},
      {"over 8 KiB, the same length, changed only in its first 4 KiB",
       big + big,
       big.substr(0, 4000) + "y" + big.substr(4001) + big,
       {"A.ZIP", "A.ZIP"},
       "ACTIVITY.001) changed in the part read before: read from its start again; " +
           lost(bigBytes)},
      {"over 8 KiB, the same length, changed only in its last 4 KiB",
       big + big,
       big + big.substr(0, 6000) + "y" + big.substr(6001),
       {"A.ZIP", "A.ZIP"},
       "ACTIVITY.001) changed in the part read before: read from its start again; " +
           lost(bigBytes)},
      {"a log ended by a CR gets its LF later",
       entry("A.ZIP") + download("B.ZIP") + "\r",
       entry("A.ZIP") + entry("B.ZIP") + entry("C.ZIP"),
       {"C.ZIP"},
       ""},
      {"a last line ended by a Ctrl-Z is complete",
       entry("A.ZIP") + download("B.ZIP") + "\x1a",
       entry("A.ZIP") + download("B.ZIP") + "\x1a" + entry("C.ZIP"),
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(board.path() / "QUILLBAY.POS");
    put("ACTIVITY.001", c.before);
    ASSERT_EQ(quillbay({"--incremental"}).status, 0);
    fs::remove(board.path() / "ACTIVITY.001");
    put("ACTIVITY.001", c.after);
    const ProgramRun second = quillbay({"--incremental"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(listed(), c.names);
    if (c.warning.empty()) {
      EXPECT_EQ(second.err, "");
    } else {
      EXPECT_TRUE(second.err.starts_with(warned) && second.err.ends_with(c.warning)) << second.err;
    }
  }
}

// A log that QUILLBAY.DAT lists twice is read twice from the same point; a log
// new to QUILLBAY.POS is read from its start with a warning; a failed run
// leaves QUILLBAY.POS as it was; a plain run in between changes nothing of what
// the next incremental run lists.
TEST_F(IncrementalTest, TwiceListedNewLogsFailedAndPlainRunsInBetween) {
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,001" + kCrLf);
  put("ACTIVITY.001", entry("A.ZIP"));
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "A.ZIP"}));

  append("ACTIVITY.001", entry("B.ZIP"));
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002,001" + kCrLf);
  const std::string positions = file("QUILLBAY.POS");
  EXPECT_EQ(quillbay({"--incremental"}).status, 1);  // no ACTIVITY.002
  EXPECT_EQ(file("QUILLBAY.POS"), positions);

  put("ACTIVITY.002", entry("C.ZIP"));
  ASSERT_EQ(quillbay({}).status, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "B.ZIP", "C.ZIP", "A.ZIP", "B.ZIP"}));
  EXPECT_EQ(file("QUILLBAY.POS"), positions);

  const ProgramRun run = quillbay({"--incremental"});
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"B.ZIP", "C.ZIP", "B.ZIP"}));
  EXPECT_TRUE(run.err.starts_with("quillbay: warning: C:") &&
              run.err.ends_with("ACTIVITY.002) is new since the last incremental run: read from "
                                "its start again\n"))
      << run.err;
}

TEST_F(IncrementalTest, TheCheckTellsWhereEachLogWouldBeginAndWritesNothing) {
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", entry("A.ZIP"));
  put("ACTIVITY.002", entry("B.ZIP"));
  const std::string dir = board.path().string();
  std::string dosDir = "C:";
  for (const char c : dir) dosDir += c == '/' ? '\\' : c;
  const auto logLine = [&](int slot, const std::string& rest) {
    const std::string name = "ACTIVITY.00" + std::to_string(slot);
    return "log " + std::to_string(slot) + ": " + dosDir + "\\" + name + " (" + dir + "/" + name +
           "): " + rest;
  };
  ProgramRun check = quillbay({"--check", "--incremental"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(
      check.out.find(logLine(1, "27 bytes, first time: read from its start, 1 line, 1 download")),
      std::string::npos)
      << check.out;
  EXPECT_FALSE(fs::exists(board.path() / "QUILLBAY.POS"));

  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  append("ACTIVITY.001", entry("C.ZIP"));
  put("ACTIVITY.002", entry("X.ZIP"));
  const std::string positions = file("QUILLBAY.POS");
  const std::set<std::string> names = namesIn(board.path());
  check = quillbay({"--check", "--incremental"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find(logLine(1, "54 bytes, continued from byte 27, 1 line, 1 download")),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find(logLine(2,
                                   "27 bytes, read from its start because it changed (what its "
                                   "earlier file gained after byte 27 cannot be read), 1 line, "
                                   "1 download")),
            std::string::npos)
      << check.out;
  EXPECT_NE(check.out.find("a run would finish: 2 downloads in 2 logs"), std::string::npos);
  EXPECT_NE(check.err.find("quillbay: warning: " + dosDir + "\\ACTIVITY.002 (" + dir +
                           "/ACTIVITY.002) changed in the part read before: read from its start "
                           "again"),
            std::string::npos)
      << check.err;
  EXPECT_EQ(file("QUILLBAY.POS"), positions);
  EXPECT_EQ(namesIn(board.path()), names);
}

// The check itself ends with 1, as after any problem it finds.
TEST_F(IncrementalTest, ADamagedPositionFileEndsWithTwoAndChangesNothing) {
  put("ACTIVITY.001", entry("A.ZIP"));
  put("QUILLBAY.POS", "ACTIVITY.001 length=27 head=00 tail=00\r\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--incremental"}, {"--check", "--incremental"}}) {
    SCOPED_TRACE(arguments.size());
    const ProgramRun run = quillbay(arguments);
    EXPECT_EQ(run.status, arguments.size() == 1 ? 2 : 1);
    EXPECT_NE(run.err.find("quillbay: cannot read C:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("QUILLBAY.POS: " + board.path().string() +
                           "/QUILLBAY.POS: line 1 is damaged (a fingerprint must be 16 "
                           "hexadecimal digits); deleting QUILLBAY.POS starts afresh"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(namesIn(board.path()),
              (std::set<std::string>{"ACTIVITY.001", "QUILLBAY.DAT", "QUILLBAY.POS"}));
  }
  // Nor is the terminal touched.
  PtyRun onTerminal(QUILLBAY_BINARY, board.path(), {.arguments = {"--incremental"}});
  ASSERT_TRUE(onTerminal.started());
  EXPECT_EQ(onTerminal.waitExit(std::chrono::seconds(10)), 2);
  EXPECT_EQ(onTerminal.output(), "");
  // A plain run does not read it.
  EXPECT_EQ(quillbay({}).status, 0);
}

// A file of 3 GiB (sparse, so that it takes no room) is refused by its size
// before a byte of it is read; one that an editor saved with a byte-order mark
// and a Ctrl-Z reads as without them.
TEST_F(IncrementalTest, APositionFileIsBoundedAndReadPastWhatEditorsAdd) {
  put("ACTIVITY.001", entry("A.ZIP"));
  {
    std::ofstream huge(board.path() / "QUILLBAY.POS", std::ios::binary);
    huge.seekp(std::streamoff{3} << 30);
    huge << '\n';
  }
  const ProgramRun run = quillbay({"--incremental"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("/QUILLBAY.POS: it is larger than the "), std::string::npos) << run.err;

  fs::remove(board.path() / "QUILLBAY.POS");
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  put("QUILLBAY.POS", "\xEF\xBB\xBF" + file("QUILLBAY.POS") + "\x1a");
  append("ACTIVITY.001", entry("B.ZIP"));
  const ProgramRun next = quillbay({"--incremental"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.err, "");
  EXPECT_EQ(listed(), std::vector<std::string>{"B.ZIP"});
}

// Another process holds the board's directory locked, as an incremental run
// does, until it has appended what it is given to ACTIVITY.001 (or until it is
// killed). Once it holds the lock it rewrites QUILLBAY.DAT as `sed -i` does (a
// new file renamed over it), which must not let a run in.
class HeldBoardTest : public IncrementalTest {
 protected:
  void SetUp() override {
    if (!have({"python3", "-c", "import fcntl"})) GTEST_SKIP() << "python3 is not installed";
  }
  ~HeldBoardTest() override {
    if (holder_ > 0) {
      ::kill(holder_, SIGKILL);
      ProgramRun::waitFor(holder_);
    }
  }
  // Returns once the lock is held.
  void hold(const std::string& seconds, const std::string& appended) {
    const std::string script =
        "import fcntl, os, sys, time\n"
        "board = os.open('.', os.O_RDONLY)\n"
        "fcntl.flock(board, fcntl.LOCK_EX)\n"
        "data = open('QUILLBAY.DAT', 'rb').read()\n"
        "open('QUILLBAY.DAT.new', 'wb').write(data)\n"
        "os.rename('QUILLBAY.DAT.new', 'QUILLBAY.DAT')\n"
        "open(sys.argv[1], 'w').close()\n"
        "time.sleep(float(sys.argv[2]))\n"
        "open('ACTIVITY.001', 'ab').write(sys.argv[3].encode())\n";
    const fs::path ready = marks.path() / "held";
    holder_ = ProgramRun::start({"python3", "-c", script, ready.string(), seconds, appended},
                                board.path());
    ASSERT_GT(holder_, 0);
    for (int i = 0; i < 1000 && !fs::exists(ready); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(fs::exists(ready));
  }
  int released() {
    const int status = ProgramRun::waitFor(holder_);
    holder_ = -1;
    return status;
  }

  ScratchDir marks;
  pid_t holder_ = -1;
};

TEST_F(HeldBoardTest, AnIncrementalRunWaitsForTheHolderAndListsWhatItAdded) {
  put("ACTIVITY.001", entry("A.ZIP"));
  // B.ZIP is written only at the end of the hold, so a run that read the log without waiting would
  // list A.ZIP alone.
  hold("0.3", entry("B.ZIP"));
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(released(), 0);
  EXPECT_EQ(listed(), (std::vector<std::string>{"A.ZIP", "B.ZIP"}));
  // Nothing new is listed, which shows that the position saved by the waiting run covers B.ZIP
  // too.
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  EXPECT_EQ(listed(), std::vector<std::string>{});
}

TEST_F(HeldBoardTest, AStopSignalEndsTheWaitWithNothingWritten) {
  put("ACTIVITY.001", entry("A.ZIP"));
  // Far longer than the test takes, so only the signal can end the run's wait.
  hold("60", "");
  // Started without waiting for its end, because the signal must reach it while it runs.
  const pid_t run = ProgramRun::start({QUILLBAY_BINARY, "--incremental"}, board.path());
  ASSERT_GT(run, 0);
  // Gives the run time to reach the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(run, SIGTERM);
  EXPECT_EQ(ProgramRun::waitFor(run), 128 + SIGTERM);
  EXPECT_EQ(namesIn(board.path()), (std::set<std::string>{"ACTIVITY.001", "QUILLBAY.DAT"}));
}

// With the JSON summary the check's lines go to standard error, so that
// standard output parses as the JSON alone; its status is the foreseen run's,
// the check's own exit status 1 for the problems it lists. A killed run's
// temporary is named and left where it is.
TEST_F(IncrementalTest, TheChecksJsonSummaryStandsAloneOnStandardOutput) {
  if (!have({"python3", "-c", "import json"})) GTEST_SKIP() << "python3 is not installed";
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,MIA" + kCrLf);
  put("ACTIVITY.001", entry("A.ZIP") + download("B.ZIP"));
  put(".quillbay-99-left.tmp", "a killed run's");
  const auto before = namesIn(board.path());
  const ProgramRun check = quillbay({"--check", "--incremental", "--stats=json"});
  EXPECT_EQ(check.status, 1) << check.err;
  put("summary.json", check.out);
  const ProgramRun parsed = ProgramRun::of(
      {"python3", "-c",
       "import json, sys\nd = json.load(sys.stdin)\nprint(d['status'], d['downloads'], "
       "len(d['logs']))\n"},
      board.path(), board.path() / "summary.json");
  ASSERT_EQ(parsed.status, 0) << check.out;
  EXPECT_EQ(parsed.out, "1 1 1\n");
  for (const std::string told :
       {"log 1: C:", ", 25 bytes of an unended last line held back\n", "log 2: cannot open C:",
        "/.quillbay-99-left.tmp is a temporary that a killed run left; a run removes it\n",
        "a run would fail and record in QUILLBAY.ERR: QUILLBAY could not find ACTIVITY.MIA\n"}) {
    EXPECT_NE(check.err.find(told), std::string::npos) << told << "\n" << check.err;
  }
  fs::remove(board.path() / "summary.json");
  EXPECT_EQ(namesIn(board.path()), before);
}

TEST_F(IncrementalTest, TheJsonSummaryParsesAndGivesEachLogsFigures) {
  if (!have({"python3", "-c", "import json"})) GTEST_SKIP() << "python3 is not installed";
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,0\x82" + kCrLf);
  put("ACTIVITY.001", entry("A.ZIP") + "      * File [UP.ZIP] UPLOADED" + kCrLf +
                          "      * File [AB] near" + kCrLf + "other" + kCrLf + download("B.ZIP"));
  put("ACTIVITY.0\x82", entry("C.ZIP"));
  const ProgramRun run = quillbay({"--incremental", "--stats=json"});
  ASSERT_EQ(run.status, 0) << run.err;
  put("summary.json", run.out);
  const std::string script =
      "import json, sys\n"
      "d = json.load(sys.stdin)\n"
      "print(d['status'], d['downloads'], d['report']['dos_name'].split('\\\\')[-1],\n"
      "      d['report']['path'].split('/')[-1], d['report']['bytes'],\n"
      "      type(d['seconds']).__name__)\n"
      "for log in d['logs']:\n"
      "    print(log['extension'], log['dos_name'].split('\\\\ACTIVITY')[-1],\n"
      "          log['path'].split('/')[-1],\n"
      "          log['from'], log['to'], log['lines'], log['downloads'], log['uploads'],\n"
      "          log['near_misses'])\n";
  const ProgramRun parsed =
      ProgramRun::of({"python3", "-c", script}, board.path(), board.path() / "summary.json");
  ASSERT_EQ(parsed.status, 0) << parsed.err << run.out;
  const std::string report = file("DAILYDL.BBS");
  EXPECT_EQ(parsed.out, "0 2 DAILYDL.BBS DAILYDL.BBS " + std::to_string(report.size()) +
                            " float\n"
                            "001 .001 ACTIVITY.001 0 90 4 1 1 1\n"
                            // The extension's byte 0x82 is an e acute in code page 437;
                            // the host's name is no UTF-8.
                            "0\u00e9 .0\u00e9 ACTIVITY.0\ufffd 0 27 1 1 0 0\n");
}

// The host's ways of rotating a log, each with downloads written to the old
// file after the last run and, where the host still holds it, after the
// rotation: across the nights every download is listed once, and what a
// rotation made of the log is listed before the log itself.
TEST_F(IncrementalTest, EveryDownloadIsListedOnceAcrossARotation) {
  const fs::path log = board.path() / "ACTIVITY.001";
  struct Case {
    const char* what;
    std::function<void()> rotate;  // after the night's downloads, before the next run
    std::function<void()> later;   // the next day's downloads
    std::vector<std::vector<std::string>> nights;  // what the second and third runs list
    std::string warning;                           // the end of the second run's warning
  } cases[] = {
      {"renamed, the host writing on into the old file",
       [&] {
         fs::rename(log, board.path() / "ACTIVITY.001.1");
         put("ACTIVITY.001", entry("C.ZIP"));
         append("ACTIVITY.001.1", entry("D.ZIP") + download("E.ZIP"));
       },
       [&] {
         append("ACTIVITY.001.1", kCrLf);
         append("ACTIVITY.001", entry("F.ZIP"));
       },
       {{"B.ZIP", "D.ZIP", "C.ZIP"}, {"E.ZIP", "F.ZIP"}},
       ""},
      {"copied and truncated",
       [&] {
         fs::copy_file(log, board.path() / "ACTIVITY.001.1");
         fs::resize_file(log, 0);
         append("ACTIVITY.001", entry("C.ZIP"));
       },
       [&] { append("ACTIVITY.001", entry("D.ZIP")); },
       {{"B.ZIP", "C.ZIP"}, {"D.ZIP"}},
       ""},
      {"copied away by date, deleted and made again",
       [&] {
         fs::copy_file(log, board.path() / "activity.001-20270104");
         fs::remove(log);
         put("ACTIVITY.001", entry("C.ZIP") + entry("C2.ZIP") + entry("C3.ZIP"));
       },
       [&] { append("ACTIVITY.001", entry("D.ZIP")); },
       {{"B.ZIP", "C.ZIP", "C2.ZIP", "C3.ZIP"}, {"D.ZIP"}},
       ""},
      {"renamed and missing for a night",
       [&] { fs::rename(log, board.path() / "ACTIVITY.001.1"); },
       [&] {
         append("ACTIVITY.001.1", entry("C.ZIP"));
         put("ACTIVITY.001", entry("D.ZIP"));
       },
       {{"B.ZIP"}, {"C.ZIP", "D.ZIP"}},
       "ACTIVITY.001) is missing: the run goes on as if it were empty\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& left : fs::directory_iterator(board.path())) fs::remove(left.path());
    put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
    put("ACTIVITY.001", entry("A.ZIP"));
    ASSERT_EQ(quillbay({"--incremental"}).status, 0);
    EXPECT_EQ(listed(), std::vector<std::string>{"A.ZIP"});
    append("ACTIVITY.001", entry("B.ZIP"));
    c.rotate();
    const ProgramRun second = quillbay({"--incremental"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(listed(), c.nights[0]);
    if (c.warning.empty()) {
      EXPECT_EQ(second.err, "");
    } else {
      EXPECT_TRUE(second.err.starts_with("quillbay: warning: C:") &&
                  second.err.ends_with(c.warning))
          << second.err;
    }
    c.later();
    const ProgramRun third = quillbay({"--incremental"});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_EQ(third.err, "");
    EXPECT_EQ(listed(), c.nights[1]);
    ASSERT_EQ(quillbay({"--incremental"}).status, 0);
    EXPECT_EQ(listed(), std::vector<std::string>{});
  }
}

// A log renamed to the next listed log's name goes on there; a file removed
// without a copy is named as lost, and the new one in its place is read whole
// even when it has the removed file's inode and is longer than its part.
TEST_F(IncrementalTest, ALogGoesOnUnderTheNameItWasRotatedToOrIsToldLost) {
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", entry("A.ZIP"));
  put("ACTIVITY.002", entry("X.ZIP"));
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  append("ACTIVITY.001", entry("B.ZIP"));
  fs::rename(board.path() / "ACTIVITY.001", board.path() / "ACTIVITY.002");
  put("ACTIVITY.001", entry("C.ZIP"));
  ProgramRun run = quillbay({"--incremental"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listed(), (std::vector<std::string>{"C.ZIP", "B.ZIP"}));
  // The file that ACTIVITY.002 was is gone, and with it what it may have gained.
  EXPECT_TRUE(run.err.ends_with(
      "ACTIVITY.002): what its earlier file gained after byte 27 could not be read, as no file "
      "in its directory whose name begins with ACTIVITY.002 holds the part read before (see "
      "\"Rotating the logs\" in the README)\n"))
      << run.err;

  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  append("ACTIVITY.001", entry("D.ZIP"));
  fs::remove(board.path() / "ACTIVITY.001");
  put("ACTIVITY.001", entry("E1.ZIP") + entry("E2.ZIP") + entry("E3.ZIP"));
  run = quillbay({"--incremental"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listed(), (std::vector<std::string>{"E1.ZIP", "E2.ZIP", "E3.ZIP"}));
  EXPECT_TRUE(run.err.ends_with(
      "ACTIVITY.001) changed in the part read before: read from its start again; what its "
      "earlier file gained after byte 27 could not be read, as no file in its directory whose "
      "name begins with ACTIVITY.001 holds the part read before (see \"Rotating the logs\" in "
      "the README)\n"))
      << run.err;
}

// The check and the summary tell a predecessor in its log's slot, before the
// log, and count it as no log of its own.
TEST_F(IncrementalTest, TheCheckAndTheSummaryTellAPredecessorBeforeItsLog) {
  put("ACTIVITY.001", entry("A.ZIP"));
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  append("ACTIVITY.001", entry("B.ZIP"));
  fs::rename(board.path() / "ACTIVITY.001", board.path() / "ACTIVITY.001.1");
  put("ACTIVITY.001", entry("C.ZIP"));
  const std::string dir = board.path().string();
  std::string dosDir = "C:";
  for (const char c : dir) dosDir += c == '/' ? '\\' : c;
  const ProgramRun check = quillbay({"--check", "--incremental"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_NE(check.out.find("log 1: predecessor " + dosDir + "\\ACTIVITY.001.1 (" + dir +
                           "/ACTIVITY.001.1): 54 bytes, continued from byte 27, 1 line, 1 "
                           "download\nlog 1: " +
                           dosDir + "\\ACTIVITY.001 (" + dir +
                           "/ACTIVITY.001): 27 bytes, read from its start because it changed "
                           "(its earlier file is now ACTIVITY.001.1), 1 line, 1 download\n"
                           "a run would finish: 2 downloads in 1 log\n"),
            std::string::npos)
      << check.out;
  const ProgramRun run = quillbay({"--incremental", "--stats=json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(listed(), (std::vector<std::string>{"B.ZIP", "C.ZIP"}));
  EXPECT_NE(run.out.find("\"path\":\"" + dir +
                         "/ACTIVITY.001.1\",\"from\":27,\"to\":54,\"lines\":1,\"downloads\":1,"
                         "\"uploads\":0,\"near_misses\":0,\"predecessor\":true},{\"extension\":"
                         "\"001\""),
            std::string::npos)
      << run.out;
}

// A missing log that no incremental run has read is a mistake in QUILLBAY.DAT:
// the run fails as a plain one does.
TEST_F(IncrementalTest, AMissingLogNoRunHasReadFails) {
  put("ACTIVITY.001", entry("A.ZIP"));
  ASSERT_EQ(quillbay({"--incremental"}).status, 0);
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  const std::string positions = file("QUILLBAY.POS");
  EXPECT_EQ(quillbay({"--incremental"}).status, 1);
  EXPECT_EQ(file("QUILLBAY.POS"), positions);
}

}  // namespace
}  // namespace quillbay
