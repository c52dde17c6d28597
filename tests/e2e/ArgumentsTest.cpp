// The real program's arguments: help, version, -C, --check on a board that
// would finish and on one that would fail, and arguments it does not take. No
// form but a run writes a file, and none paints a screen.
#include <pwd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "host/Version.h"
#include "run/CommandLine.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Board files in these tests end their lines with CR LF, because the program ends a line only at a
// CR; the LF-only log below is the deliberate exception.
const std::string kCrLf = "\r\n";
const std::string kUsage(CommandLine::kUsage);

// Binary mode keeps each CR and LF as given. The stream is a temporary, so the file is flushed and
// closed when the statement ends, before any program started next reads it. An existing file is
// overwritten.
void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below directory with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(directory))
    files[fs::relative(entry.path(), directory).string()] =
        entry.is_regular_file() ? readWholeFile(entry.path()) : "(directory)";
  return files;
}

// The account the tests run as, as the check names it: in a directory of its
// own, a run works as whoever started it.
std::string whoRuns() {
  const passwd* entry = ::getpwuid(::geteuid());
  return "user " + std::string(entry ? entry->pw_name : "?") + " (uid " +
         std::to_string(::geteuid()) + ", gid " + std::to_string(::getegid()) + ")";
}

// Runs the real binary once per argument list and compares its exit status, standard output and
// standard error. Status 0 goes with help, version and a check that would finish, 1 with a check
// that would fail, and 2 with arguments or a directory that cannot be used.
TEST(ArgumentsTest, FormsThatDoNotRunReadWriteAndPaintNothingTheyShouldNot) {
  // good: one log, one download, an older report; failing: the second log is
  // missing and the first has Unix line ends.
  ScratchDir good;
  put(good.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  // The lower-case names on disk are deliberate: the expected output pairs the upper-case DOS name
  // with the host file as it is spelled, here ACTIVITY.001 with activity.001. The size told comes
  // from this line: 33 characters and CR LF make 35, and "x" with CR LF adds 3, so 38 bytes.
  put(good.path() / "activity.001", "      * File [ONE.ZIP] downloaded" + kCrLf + "x" + kCrLf);
  put(good.path() / "dailydl.bbs", "older report");
  ScratchDir failing;
  put(failing.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,MIA" + kCrLf);
  // 33 characters and one LF make the 34 bytes expected below. Without a CR the whole file still
  // counts as one line with one download, and the warning on standard error is told as well.
  put(failing.path() / "ACTIVITY.001", "      * File [ONE.ZIP] downloaded\n");
  // Canonical paths have their symbolic links resolved, as the working directory of a process
  // does. Without this the expected paths could differ from the printed ones when the temporary
  // directory is reached through a link.
  const std::string goodDir = fs::canonical(good.path()).string();
  const std::string failingDir = fs::canonical(failing.path()).string();
  // Builds the DOS form of an absolute host path as the program prints it: /tmp/b becomes
  // C:\tmp\b.
  auto dos = [](std::string host) {
    for (char& c : host) {
      if (c == '/') c = '\\';
    }
    return "C:" + host;
  };

  // The long option shows how a message is shortened: 27 bytes up to and including "--" plus 472 x
  // make 499, "..." adds 3 and the last 498 x bring it to 1000 bytes before the line end. Control
  // bytes in an argument come back as text such as \x1b, so they cannot act on the terminal.
  struct Case {
    std::vector<std::string> args;
    // The directory the program is started in. With -C or --directory it differs from the one the
    // program works on, so a form that ignored the option would report on the wrong board.
    const fs::path* where;
    int status;
    std::string out;  // the whole standard output, or a line of it when outLine
    bool outLine;
    std::string err;
  } cases[] = {
      {{"--help"}, &good.path(), 0, kUsage, true, ""},
      {{"-h"}, &good.path(), 0, "  --check ", true, ""},
      {{"--version"}, &good.path(), 0, "quillbay " QUILLBAY_VERSION "\n", false, ""},
      {{"-V"}, &good.path(), 0, "quillbay " QUILLBAY_VERSION "\n", false, ""},
      {{"--check"},
       &good.path(),
       0,
       "a run would work as " + whoRuns() +
           "\n"
           "QUILLBAY.DAT: " +
           dos(goodDir) + "\\QUILLBAY.DAT (" + goodDir +
           "/QUILLBAY.DAT)\n"
           "report: " +
           dos(goodDir) + "\\DAILYDL.BBS (" + goodDir +
           "/dailydl.bbs), replaced by a run\n"
           "log 1: " +
           dos(goodDir) + "\\ACTIVITY.001 (" + goodDir +
           "/activity.001): 38 bytes, "
           "2 lines, 1 download\n"
           "a run would finish: 1 download in 1 log\n",
       false,
       ""},
      {{"-C", goodDir, "--check"},
       &failing.path(),
       0,
       "a run would finish: 1 download in 1 log\n",
       true,
       ""},
      {{"--directory=" + failingDir, "--check"},
       &good.path(),
       1,
       "log 1: " + dos(failingDir) + "\\ACTIVITY.001 (" + failingDir +
           "/ACTIVITY.001): 34 bytes, "
           "1 line, 1 download\n"
           "log 2: cannot open " +
           dos(failingDir) + "\\ACTIVITY.MIA: " + failingDir +
           "/ACTIVITY.MIA: No such file or directory\n"
           "a run would fail and record in QUILLBAY.ERR: QUILLBAY could not find ACTIVITY.MIA\n",
       true,
       "quillbay: warning: " + dos(failingDir) + "\\ACTIVITY.001 (" + failingDir +
           "/ACTIVITY.001) has LF line ends and no CR; its lines end only at a CR, so set the "
           "host to write CR LF line ends (a log that the host writes is not to be converted: "
           "sed -i puts a new file in its place, and the host goes on writing into the old "
           "one)\n"},
      {{"-C", "/nonexistent-quillbay-board"},
       &good.path(),
       2,
       "",
       false,
       "quillbay: cannot change to directory /nonexistent-quillbay-board: No such file or "
       "directory\n"},
      {{"--bogus"}, &good.path(), 2, "", false, "quillbay: unknown option --bogus\n" + kUsage},
      {{"--check", "QUILLBAY.DAT"},
       &good.path(),
       2,
       "",
       false,
       "quillbay: unexpected argument QUILLBAY.DAT\n" + kUsage},
      {{"-C"}, &good.path(), 2, "", false, "quillbay: option -C needs a directory\n" + kUsage},
      {{"--\x1b[2J\r\n"},
       &good.path(),
       2,
       "",
       false,
       "quillbay: unknown option --\\x1b[2J\\x0d\\x0a\n" + kUsage},
      // Under 1 KiB: its start and its end around "...".
      {{"--" + std::string(3000, 'x')},
       &good.path(),
       2,
       "",
       false,
       "quillbay: unknown option --" + std::string(472, 'x') + "..." + std::string(498, 'x') +
           "\n" + kUsage},
  };
  // Both boards are recorded once, before the first case, and compared after every case, since a
  // case may start in one board and check the other.
  const auto goodBefore = snapshot(good.path());
  const auto failingBefore = snapshot(failing.path());
  for (const Case& c : cases) {
    std::vector<std::string> argv{QUILLBAY_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));

    ProgramRun run = ProgramRun::of(argv, *c.where);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.outLine) {
      EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos) << "nothing painted";
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(snapshot(good.path()), goodBefore);
    EXPECT_EQ(snapshot(failing.path()), failingBefore);
  }
}

TEST(ArgumentsTest, CheckRefusesTheReportsThatARunRefuses) {
  // A report name that is a symbolic link, or that names a log QUILLBAY.DAT lists:
  // --check tells the failure a run would meet, and the run agrees.
  struct Case {
    // In each config the first line gives the report's base name, to which .BBS is added, and the
    // second lists log extensions. ACTIVITY with the extension BBS therefore makes the report and
    // a log the same file, ACTIVITY.BBS.
    const char* what;
    std::string config;
    std::string cause;  // a part of the cause line on standard output
  } cases[] = {
      {"a link under the report's name", "DAILYDL" + kCrLf + "001" + kCrLf,
       "it is a symbolic link, and nothing is written through one"},
      {"the report names a log", "ACTIVITY" + kCrLf + "001,BBS" + kCrLf,
       "it is ACTIVITY.BBS, an input of the run"},
      {"the report names a log listed after an empty field",
       "ACTIVITY" + kCrLf + "001,,BBS" + kCrLf, "it is ACTIVITY.BBS, an input of the run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir board;
    put(board.path() / "QUILLBAY.DAT", c.config);
    put(board.path() / "ACTIVITY.001", "x" + kCrLf);
    put(board.path() / "ACTIVITY.BBS", "y" + kCrLf);
    put(board.path() / "elsewhere", "not the report");
    // The link is made for all the cases, but only the first config names DAILYDL as its report.
    // Its relative target is resolved from the board directory, where "elsewhere" lies.
    fs::create_symlink("elsewhere", board.path() / "DAILYDL.BBS");
    const auto before = snapshot(board.path());

    // The check has to come before the run: the run may leave a record in QUILLBAY.ERR, which
    // would spoil the comparison with the snapshot.
    ProgramRun check = ProgramRun::of({QUILLBAY_BINARY, "--check"}, board.path());
    EXPECT_EQ(check.status, 1) << check.out;
    // The check tells the cause on standard output, while the run below tells the same words on
    // standard error.
    EXPECT_NE(check.out.find(c.cause), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("record in QUILLBAY.ERR: QUILLBAY.DAT is missing ACTIVITY log "
                             "extension(s)"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(snapshot(board.path()), before);

    ProgramRun run = ProgramRun::of({QUILLBAY_BINARY}, board.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
  }
}

TEST(ArgumentsTest, CheckTriesWhatARunWillWriteAsItsUser) {
  // As nobody, in a board directory only root may write: the check fails on
  // the trial that a run would fail on, leaves the directory as it was, and a
  // run as nobody indeed fails there.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as nobody";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv (util-linux)";
  const std::string unrecorded = "a run could not record a failure in QUILLBAY.ERR\n";
  const std::string message = "QUILLBAY.DAT is missing ACTIVITY log extension(s)\n";
  struct Case {
    const char* what;
    int errorLog;         // QUILLBAY.ERR's mode; 0: there is none
    std::string problem;  // told of QUILLBAY.ERR
    std::string told;     // the last line told
    // The run exits with 1 when its failure could be recorded in QUILLBAY.ERR and with 2 when it
    // could not.
    int runStatus;
  } cases[] = {
      {"no QUILLBAY.ERR, which a route could not create", 0, unrecorded,
       "a run would fail and could not record in QUILLBAY.ERR: " + message, 2},
      {"a QUILLBAY.ERR that nobody may write", 0644, unrecorded,
       "a run would fail and could not record in QUILLBAY.ERR: " + message, 2},
      {"a QUILLBAY.ERR that anyone may write, but no room for the report's temporary", 0666, "",
       "a run would fail and record in QUILLBAY.ERR: " + message, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir board;
    // Others may enter and read the directory but create nothing in it, so both a new QUILLBAY.ERR
    // and the report's temporary are out of reach for nobody.
    fs::permissions(board.path(), fs::perms(0755));
    put(board.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
    put(board.path() / "ACTIVITY.001", "x" + kCrLf);
    if (c.errorLog != 0) {
      put(board.path() / "QUILLBAY.ERR", "older record" + kCrLf);
      // The mode is set explicitly, after the file is written, so that the umask of the test
      // process has no say in it.
      fs::permissions(board.path() / "QUILLBAY.ERR", fs::perms(c.errorLog));
    }
    const auto before = snapshot(board.path());
    // Root's supplementary groups are cleared too; a group kept from root could otherwise grant
    // access that nobody lacks.
    const std::vector<std::string> asNobody{"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup",
                                            "--clear-groups"};
    std::vector<std::string> argv = asNobody;
    argv.insert(argv.end(), {QUILLBAY_BINARY, "--check"});
    ProgramRun check = ProgramRun::of(argv, board.path());
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_NE(check.out.find(c.problem), std::string::npos) << check.out;
    EXPECT_TRUE(check.out.ends_with(c.told)) << check.out;
    EXPECT_NE(check.out.find("Permission denied"), std::string::npos) << check.out;
    EXPECT_EQ(snapshot(board.path()), before);

    argv = asNobody;
    argv.push_back(QUILLBAY_BINARY);
    EXPECT_EQ(ProgramRun::of(argv, board.path()).status, c.runStatus);
    EXPECT_FALSE(fs::exists(board.path() / "DAILYDL.BBS"));
  }
}

TEST(ArgumentsTest, CheckRefusesAReadOnlyReportAsTheRunDoes) {
  ScratchDir board;
  put(board.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put(board.path() / "ACTIVITY.001", "x" + kCrLf);
  put(board.path() / "DAILYDL.BBS", "older report");
  // Mode 0444 does not stop root from writing, yet the same refusal is expected whichever user
  // runs the tests.
  fs::permissions(board.path() / "DAILYDL.BBS", fs::perms(0444));
  const auto before = snapshot(board.path());
  ProgramRun check = ProgramRun::of({QUILLBAY_BINARY, "--check"}, board.path());
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("DAILYDL.BBS: it is a read-only file\n"), std::string::npos)
      << check.out;
  EXPECT_TRUE(
      check.out.ends_with("a run would fail and record in QUILLBAY.ERR: QUILLBAY.DAT is "
                          "missing ACTIVITY log extension(s)\n"))
      << check.out;
  EXPECT_EQ(snapshot(board.path()), before);
  EXPECT_EQ(ProgramRun::of({QUILLBAY_BINARY}, board.path()).status, 1);
  // The refused run must leave the older report's bytes in place.
  EXPECT_EQ(readWholeFile(board.path() / "DAILYDL.BBS"), "older report");
}

// The log MIA does not exist, so each run fails and writes a record naming ACTIVITY.MIA. Where
// that record appears shows which directory the run worked in.
TEST(ArgumentsTest, DirectoryOptionRunsInThatDirectory) {
  ScratchDir board;
  ScratchDir elsewhere;
  put(board.path() / "QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,MIA" + kCrLf);
  put(board.path() / "ACTIVITY.001", "x" + kCrLf);
  // The last form gives -C twice, first attached to its value and then separate. The second value
  // is only the board's own name, so it is found only if it is taken relative to the first.
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"-C", board.path().string()},
        std::vector<std::string>{"--directory", board.path().string()},
        std::vector<std::string>{"-C" + board.path().parent_path().string(), "-C",
                                 board.path().filename().string()}}) {
    SCOPED_TRACE(option[0]);
    // A record left by the previous form would satisfy the search below even if this run wrote
    // nothing. On the first pass there is no file, and remove simply returns false.
    fs::remove(board.path() / "QUILLBAY.ERR");
    std::vector<std::string> argv{QUILLBAY_BINARY};
    argv.insert(argv.end(), option.begin(), option.end());
    ProgramRun run = ProgramRun::of(argv, elsewhere.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(readWholeFile(board.path() / "QUILLBAY.ERR").find("ACTIVITY.MIA"), std::string::npos);
    EXPECT_FALSE(fs::exists(board.path() / "DAILYDL.BBS")) << "a failed run makes no report";
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  }
}

}  // namespace
}  // namespace quillbay
