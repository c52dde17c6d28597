// The real program run by root in a board that other accounts can reach: the
// waits on what another process holds (the error log's lock, a lease) are
// bounded and end on a stop signal; a file system without locks leaves nothing
// behind; a new report is closed to others until complete and then keeps the
// earlier report's access; no device is opened; a read-only report stays; and
// root in a board that another user owns works as that user. The other account
// is nobody; every test needs root and is skipped without it.
#include <fcntl.h>
#include <grp.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProgramRun.h"
#include "RunFiles.h"
#include "SmallDisk.h"
#include "testing/PosixAcl.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kCrLf = "\r\n";
const std::string kEarlier = "an earlier report" + kCrLf;
const std::string kNoExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

std::string download(const std::string& name) { return "      * File [" + name + "] sent" + kCrLf; }

bool isTemporary(const std::string& name) {
  return name.starts_with(".quillbay-") && name.ends_with(".tmp");
}

void say(int to, const std::string& text) {
  if (::write(to, text.data(), text.size()) < 0) ::_exit(1);
}

// A child process working as nobody. body runs there with a pipe to tell the
// test what it saw (say); the child may wait for ever, and is killed, if still
// alive, when this goes.
class Nobody {
 public:
  explicit Nobody(const std::function<void(int tell)>& body) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(out[0]);
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0)
        ::_exit(1);
      body(out[1]);
      ::_exit(0);
    }
    ::close(out[1]);
    from_ = out[0];
  }
  Nobody(const Nobody&) = delete;
  Nobody& operator=(const Nobody&) = delete;
  ~Nobody() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (from_ >= 0) ::close(from_);
  }
  // The next byte the child tells (a sign that it is ready), 0 once it ended.
  char next() {
    char byte = 0;
    return ::read(from_, &byte, 1) == 1 ? byte : 0;
  }
  // Everything else the child tells, up to its end.
  std::string rest() {
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = ::read(from_, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
    return text;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1;
};

class HostileNeighboursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, and the account nobody, to be a neighbour";
  }
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const { return readWholeFile(path(name)); }
  fs::path path(const std::string& name) const { return board.path() / name; }
  void giveToNobody(const std::string& name) const {
    ASSERT_EQ(::chown(path(name).c_str(), kNobody, kNogroup), 0) << name;
  }
  // The board directory open to everyone but for writing, which root alone
  // may; it stays root's, so root works as root.
  void openToAll() const { fs::permissions(board.path(), fs::perms(0755)); }

  ScratchDir board;
};

TEST_F(HostileNeighboursTest, AnotherAccountsLockOnTheErrorLogIsWaitedForUntilAStopSignal) {
  // No QUILLBAY.DAT: the route appends to QUILLBAY.ERR, which nobody may read
  // and so may lock. The bound of the wait is the file system's own test.
  put("QUILLBAY.ERR", "older record" + kCrLf);
  ::chmod(path("QUILLBAY.ERR").c_str(), 0644);
  openToAll();
  Nobody holder([&](int tell) {
    int fd = ::open(path("QUILLBAY.ERR").c_str(), O_RDONLY);
    say(tell, ::flock(fd, LOCK_EX) == 0 ? "y" : "n");
    for (;;) ::pause();
  });
  ASSERT_EQ(holder.next(), 'y');

  const ProgramRun::Signalled run = ProgramRun::signalled({QUILLBAY_BINARY}, board.path(),
                                                          std::chrono::milliseconds(500), SIGTERM);
  EXPECT_TRUE(run.aliveAtSignal) << "the run waits for the lock";
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_LT(run.afterSignal, std::chrono::seconds(1)) << "a stop ends the wait at once";
  EXPECT_EQ(get("QUILLBAY.ERR"), "older record" + kCrLf);
  EXPECT_EQ(namesIn(board.path()), (std::set<std::string>{"QUILLBAY.ERR"}));
}

TEST_F(HostileNeighboursTest, WhereLocksAreRefusedTheRunGoesOnAndLeavesNothingBehind) {
  if (!straceMayTrace()) GTEST_SKIP() << "strace is not installed or may not trace here";
  // Every flock(2) fails with ENOLCK, as on a network file system without its
  // lock service.
  const std::vector<std::string> refusingLocks{"env",          "ASAN_OPTIONS=detect_leaks=0",
                                               "strace",       "-f",
                                               "-o",           "/dev/null",
                                               "-e",           "trace=flock",
                                               "-e",           "inject=flock:error=ENOLCK",
                                               QUILLBAY_BINARY};
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  put("DAILYDL.BBS", kEarlier);
  for (int run = 0; run < 3; ++run) {
    const ProgramRun finishing = ProgramRun::of(refusingLocks, board.path());
    EXPECT_EQ(finishing.status, 0) << finishing.err;
    EXPECT_NE(get("DAILYDL.BBS").find("ONE.ZIP"), std::string::npos);
  }
  EXPECT_EQ(namesIn(board.path()),
            (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "DAILYDL.BBS"}));

  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  const ProgramRun failing = ProgramRun::of(refusingLocks, board.path());
  EXPECT_EQ(failing.status, 1) << failing.err;
  EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), "QUILLBAY could not find ACTIVITY.002"))
      << get("QUILLBAY.ERR");
  EXPECT_EQ(namesIn(board.path()),
            (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "DAILYDL.BBS", "QUILLBAY.ERR"}));
}

TEST_F(HostileNeighboursTest, TheReportThatFilledTheDiskMakesRoomForTheRecord) {
  SmallDisk disk(path("disk"), "1m");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here";
  const fs::path where = path("disk");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(where / name, std::ios::binary) << bytes;
  };
  // 6,000 names make a report of 86 KB; the disk keeps 32 KB for it.
  std::string log;
  for (int i = 0; i < 6000; ++i) log += download("F" + std::to_string(10000 + i) + ".ZIP");
  write("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  write("ACTIVITY.001", log);
  write("DAILYDL.BBS", kEarlier);
  // The error log ends 60 bytes before the end of its page: the record needs
  // a page of its own.
  const std::string older = std::string(4096 - 60 - 2, 'o') + kCrLf;
  write("QUILLBAY.ERR", older);
  write("SPARE", std::string(32 * 1024, 's'));
  ASSERT_NO_FATAL_FAILURE(fillUp(where / "FILLER"));
  fs::remove(where / "SPARE");
  const std::set<std::string> names = namesIn(where);

  const ProgramRun full = ProgramRun::of({QUILLBAY_BINARY}, where);
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_EQ(readWholeFile(where / "DAILYDL.BBS"), kEarlier);
  EXPECT_EQ(namesIn(where), names) << "no temporary is left";
  const std::string errors = readWholeFile(where / "QUILLBAY.ERR");
  ASSERT_TRUE(errors.starts_with(older));
  EXPECT_TRUE(isRecord(errors.substr(older.size()), "QUILLBAY could not find ACTIVITY.001"))
      << errors.substr(older.size());
}

// Takes a write lease on the file as nobody (the file must be nobody's), and
// when the lease is to be broken, runs onBreak, tells what it returns, waits
// for letGo and lets go; a negative letGo never does.
class LeaseHolder {
 public:
  LeaseHolder(const fs::path& file, const std::function<std::string()>& onBreak,
              std::chrono::milliseconds letGo)
      : child_([=](int tell) {
          // The signal that the lease is to be broken is waited for, not
          // handled, so that it cannot come before the wait.
          sigset_t asked;
          sigemptyset(&asked);
          sigaddset(&asked, SIGIO);
          ::sigprocmask(SIG_BLOCK, &asked, nullptr);
          int fd = ::open(file.c_str(), O_RDONLY);
          say(tell, ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? "y" : "n");
          int signal = 0;
          ::sigwait(&asked, &signal);
          say(tell, onBreak());
          if (letGo.count() < 0) {
            for (;;) ::pause();
          }
          ::usleep(static_cast<useconds_t>(letGo.count() * 1000));
          ::fcntl(fd, F_SETLEASE, F_UNLCK);
          ::close(tell);
          for (;;) ::pause();
        }) {
    leased_ = child_.next() == 'y';
  }
  bool leased() const { return leased_; }
  // What onBreak returned, once the holder let go.
  std::string told() { return child_.rest(); }

 private:
  Nobody child_;
  bool leased_ = false;
};

TEST_F(HostileNeighboursTest, ANewReportIsClosedToOthersUntilCompleteThenHasTheEarlierOnesAccess) {
  // The board is open to all for reading. The earlier report is root's, readable by its
  // group, read and written by nobody through its ACL, with an attribute of the
  // sysop's. The run waits on the second log, which nobody holds under a
  // lease: meanwhile nobody tries the new report's file.
  openToAll();
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  put("ACTIVITY.002", download("TWO.ZIP"));
  giveToNobody("ACTIVITY.002");
  put("DAILYDL.BBS", kEarlier);
  const std::string acl =
      aclBytes({{1, 6, ~0u}, {2, 6, kNobody}, {4, 4, ~0u}, {16, 6, ~0u}, {32, 0, ~0u}});
  if (::setxattr(path("DAILYDL.BBS").c_str(), kAcl, acl.data(), acl.size(), 0) != 0 ||
      ::setxattr(path("DAILYDL.BBS").c_str(), "user.sysop", "keep", 4, 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACL or extended attributes";
  struct stat before {};
  ASSERT_EQ(::stat(path("DAILYDL.BBS").c_str(), &before), 0);

  LeaseHolder holder(
      path("ACTIVITY.002"),
      [&] {
        std::string seen;
        for (const std::string& name : namesIn(board.path())) {
          if (!isTemporary(name)) continue;
          const fs::path file = path(name);
          seen += name.substr(0, 10) + ":";
          for (int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
            int fd = ::open(file.c_str(), flags | O_NOFOLLOW);
            seen += fd >= 0 ? " opened" : errno == EACCES ? " refused" : " other";
            if (fd >= 0) ::close(fd);
          }
        }
        return seen;
      },
      std::chrono::milliseconds(100));
  if (!holder.leased()) GTEST_SKIP() << "no lease could be taken here";

  const ProgramRun run = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(holder.told(), ".quillbay-: refused refused refused");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(get("DAILYDL.BBS").find("ONE.ZIP       TWO.ZIP"), std::string::npos);
  struct stat after {};
  ASSERT_EQ(::stat(path("DAILYDL.BBS").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(attribute(path("DAILYDL.BBS"), kAcl), acl);
  EXPECT_EQ(attribute(path("DAILYDL.BBS"), "user.sysop"), "keep");
}

TEST_F(HostileNeighboursTest, AStopEndsTheWaitOnALeaseThatIsNeverGivenUp) {
  openToAll();
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  giveToNobody("ACTIVITY.001");
  put("DAILYDL.BBS", kEarlier);
  LeaseHolder holder(
      path("ACTIVITY.001"), [] { return std::string(); }, std::chrono::milliseconds(-1));
  if (!holder.leased()) GTEST_SKIP() << "no lease could be taken here";

  const ProgramRun::Signalled run = ProgramRun::signalled({QUILLBAY_BINARY}, board.path(),
                                                          std::chrono::milliseconds(500), SIGINT);
  EXPECT_TRUE(run.aliveAtSignal) << "the run waits for the lease";
  EXPECT_EQ(run.status, 128 + SIGINT);
  EXPECT_LT(run.afterSignal, std::chrono::seconds(1));
  EXPECT_EQ(get("DAILYDL.BBS"), kEarlier);
  EXPECT_EQ(namesIn(board.path()),
            (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "DAILYDL.BBS"}));
}

TEST_F(HostileNeighboursTest, ALogThatIsADeviceOrAFifoIsRefusedWithoutBeingOpened) {
  if (!straceMayTrace()) GTEST_SKIP() << "strace is not installed or may not trace here";
  int master = -1;
  int slave = -1;
  char terminal[128];
  ASSERT_EQ(::openpty(&master, &slave, terminal, nullptr, nullptr), 0);
  ::close(slave);
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  struct Case {
    const char* what;
    fs::path target;
    const char* reason;
  } cases[] = {
      {"a terminal", terminal, "it is a device, not a regular file"},
      {"an endless device", "/dev/zero", "it is a device, not a regular file"},
      {"a FIFO nobody writes", path("fifo"), "it is a FIFO, not a regular file"},
  };
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  const fs::path trace = path("trace");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(path("ACTIVITY.002"));
    fs::remove(path("QUILLBAY.ERR"));
    fs::create_symlink(c.target, path("ACTIVITY.002"));
    const ProgramRun run =
        ProgramRun::of({"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", trace.string(),
                        "-e", "trace=open,openat,openat2", "setsid", QUILLBAY_BINARY},
                       board.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), "QUILLBAY could not find ACTIVITY.002"));
    const std::string opens = readWholeFile(trace);
    EXPECT_NE(opens.find("\"ACTIVITY.001\""), std::string::npos) << "the trace sees the opens";
    EXPECT_EQ(opens.find("\"ACTIVITY.002\""), std::string::npos) << opens;
    EXPECT_EQ(opens.find(c.target.string()), std::string::npos) << opens;
  }
  ::close(master);
}

TEST_F(HostileNeighboursTest, AReadOnlyReportStaysAndARefusingDirectoryIsNamed) {
  const std::string dir = fs::canonical(board.path()).string();
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  put("DAILYDL.BBS", kEarlier);
  // No write bit: not replaced, whoever runs, root too.
  ::chmod(path("DAILYDL.BBS").c_str(), 0444);
  const ProgramRun root = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(root.status, 1) << root.err;
  EXPECT_NE(root.err.find(dir +
                          "/DAILYDL.BBS: it is a read-only file (recorded in QUILLBAY.ERR "
                          "as \"" +
                          kNoExtensions + "\")"),
            std::string::npos)
      << root.err;
  EXPECT_EQ(get("DAILYDL.BBS"), kEarlier);

  // A report nobody may write, in root's directory that nobody may not: the
  // new report cannot be made beside it, and the line says where.
  fs::permissions(board.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  ::chmod(path("DAILYDL.BBS").c_str(), 0666);
  fs::remove(path("QUILLBAY.ERR"));
  put("QUILLBAY.ERR", "");
  giveToNobody("QUILLBAY.ERR");
  const ProgramRun nobody = ProgramRun::of(
      {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", QUILLBAY_BINARY},
      board.path());
  EXPECT_EQ(nobody.status, 1) << nobody.err;
  EXPECT_NE(nobody.err.find("DAILYDL.BBS: " + dir +
                            ": Permission denied (the file is replaced by a new one renamed in "
                            "this directory)"),
            std::string::npos)
      << nobody.err;
  EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), kNoExtensions));
  EXPECT_EQ(get("DAILYDL.BBS"), kEarlier);
}

TEST_F(HostileNeighboursTest, RootInABoardThatNobodyOwnsWorksAsNobody) {
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  for (const char* name : {"QUILLBAY.DAT", "ACTIVITY.001", "."}) giveToNobody(name);
  // Root's own file, which nobody has linked into the board.
  ScratchDir outside;
  fs::permissions(outside.path(), fs::perms::owner_all | fs::perms::others_exec);
  std::ofstream(outside.path() / "secret", std::ios::binary) << "root's" + kCrLf;
  ::chmod((outside.path() / "secret").c_str(), 0644);

  const ProgramRun check = ProgramRun::of({QUILLBAY_BINARY, "--check"}, board.path());
  EXPECT_TRUE(check.out.starts_with("a run would work as user nobody (uid 65534, gid 65534)\n"))
      << check.out;

  // A failed run, then a finished one: every file they make is nobody's.
  const ProgramRun failing = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(failing.status, 1) << failing.err;
  put("ACTIVITY.002", download("TWO.ZIP"));
  const ProgramRun finishing = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(finishing.status, 0) << finishing.err;
  for (const char* name : {"QUILLBAY.ERR", "DAILYDL.BBS"}) {
    struct stat status {};
    ASSERT_EQ(::stat(path(name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_uid, kNobody) << name;
    EXPECT_EQ(status.st_gid, kNogroup) << name;
  }
  // A report that nobody made private stays so when replaced.
  ::chmod(path("DAILYDL.BBS").c_str(), 0600);
  put("ACTIVITY.001", download("NEW.ZIP"));
  const ProgramRun replacing = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(replacing.status, 0) << replacing.err;
  EXPECT_NE(get("DAILYDL.BBS").find("NEW.ZIP"), std::string::npos);
  struct stat replaced {};
  ASSERT_EQ(::stat(path("DAILYDL.BBS").c_str(), &replaced), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0600u);
  EXPECT_EQ(replaced.st_uid, kNobody);

  // QUILLBAY.ERR as a hard link to root's file: the run may not write it.
  fs::remove(path("QUILLBAY.ERR"));
  fs::create_hard_link(outside.path() / "secret", path("QUILLBAY.ERR"));
  fs::remove(path("ACTIVITY.002"));
  const ProgramRun linked = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  EXPECT_EQ(linked.status, 2) << linked.err;
  EXPECT_NE(linked.err.find("Permission denied"), std::string::npos) << linked.err;
  EXPECT_EQ(readWholeFile(outside.path() / "secret"), "root's" + kCrLf);
}

// A board that another account may change is refused before anything of it is
// read: a planted QUILLBAY.DAT names the report, and a planted log is a link to
// a file only root may read. The run and the check say why, in the same line.
TEST_F(HostileNeighboursTest, RootRefusesABoardThatAnotherAccountMayChange) {
  ScratchDir outside;
  std::ofstream(outside.path() / "secret", std::ios::binary) << download("ROOTONLY.ZIP");
  ::chmod((outside.path() / "secret").c_str(), 0600);
  put("QUILLBAY.DAT", "QBPWN" + kCrLf + "001" + kCrLf);
  fs::create_symlink(outside.path() / "secret", path("ACTIVITY.001"));
  const std::string dir = fs::canonical(board.path()).string();
  const std::string ways = ", or give the board to the account that should run it";
  struct Case {
    const char* what;
    mode_t directory;
    gid_t group;
    mode_t config;
    std::string line;
  } cases[] = {
      {"a board its group may write", 0775, kNogroup, 0644,
       dir + ": it is writable by group nogroup: remove that write bit" + ways},
      {"a sticky board open to all", 01777, 0, 0644,
       dir + ": it is writable by others: remove that write bit" + ways},
      {"a QUILLBAY.DAT its group may write", 0755, kNogroup, 0664,
       dir + "/QUILLBAY.DAT: it is writable by group nogroup: remove that write bit" + ways},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(board.path().c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(board.path().c_str(), c.directory), 0);
    ASSERT_EQ(::chown(path("QUILLBAY.DAT").c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod(path("QUILLBAY.DAT").c_str(), c.config), 0);
    const std::string line =
        "quillbay: cannot work as root in a board that others may change: " + c.line + "\n";
    for (const std::vector<std::string>& argv :
         {std::vector<std::string>{QUILLBAY_BINARY, "--stats"},
          std::vector<std::string>{QUILLBAY_BINARY, "--check", "--stats"}}) {
      const ProgramRun run = ProgramRun::of(argv, board.path());
      EXPECT_EQ(run.status, 2) << argv.back();
      EXPECT_EQ(run.err, line) << argv.back();
      EXPECT_EQ(run.out, "") << argv.back();
    }
    EXPECT_EQ(namesIn(board.path()), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001"}));
  }
}

// -C through a link that the board's owner may point anywhere: what is decided
// on is where the link leads, and the board decided on is the board used, even
// when the link is pointed elsewhere right after the decision.
TEST_F(HostileNeighboursTest, ABoardReachedThroughALinkIsDecidedOnWhereItLeads) {
  const auto makeBoard = [](const fs::path& where, const std::string& name) {
    std::ofstream(where / "QUILLBAY.DAT", std::ios::binary) << "DAILYDL" + kCrLf + "001" + kCrLf;
    std::ofstream(where / "ACTIVITY.001", std::ios::binary) << download(name);
  };
  ScratchDir open;
  ASSERT_EQ(::chmod(open.path().c_str(), 01777), 0);
  makeBoard(open.path(), "PLANTED.ZIP");
  makeBoard(board.path(), "ONE.ZIP");
  ScratchDir links;
  const fs::path link = links.path() / "bbs";
  fs::create_symlink(open.path(), link);
  const ProgramRun refused = ProgramRun::of({QUILLBAY_BINARY, "--check", "-C", link}, "/");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "quillbay: cannot work as root in a board that others may change: " +
                             fs::canonical(open.path()).string() +
                             ": it is writable by others: remove that write bit, or give the "
                             "board to the account that should run it\n");

  if (!straceMayTrace()) GTEST_SKIP() << "strace is not installed or may not trace here";
  // The link leads to root's safe board while the run decides, and to the open
  // one once the run enters the board it decided on.
  fs::remove(link);
  fs::create_symlink(board.path(), link);
  const pid_t pid = ProgramRun::start(
      {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "/dev/null", "-e",
       "trace=fchdir", "-e", "inject=fchdir:delay_enter=600000", QUILLBAY_BINARY, "-C", link},
      "/");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  fs::create_symlink(open.path(), links.path() / "new");
  fs::rename(links.path() / "new", link);
  EXPECT_EQ(ProgramRun::waitFor(pid), 0);
  EXPECT_NE(get("DAILYDL.BBS").find("ONE.ZIP"), std::string::npos);
  EXPECT_FALSE(fs::exists(open.path() / "DAILYDL.BBS"));
}

// In a board that nobody owns, a log that nobody linked to a file of root's is
// opened as nobody, who may not read it: its lines reach nobody's report.
TEST_F(HostileNeighboursTest, ALogLinkedToARootOnlyFileIsOpenedAsTheBoardsOwner) {
  ScratchDir outside;
  fs::permissions(outside.path(), fs::perms(0755));
  std::ofstream(outside.path() / "secret", std::ios::binary) << download("ROOTONLY.ZIP");
  ::chmod((outside.path() / "secret").c_str(), 0600);
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP"));
  fs::create_symlink(outside.path() / "secret", path("ACTIVITY.002"));
  for (const char* name : {"QUILLBAY.DAT", "ACTIVITY.001", "."}) giveToNobody(name);

  const ProgramRun run = ProgramRun::of({QUILLBAY_BINARY, "--stats"}, board.path());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("/ACTIVITY.002: Permission denied"), std::string::npos) << run.err;
  EXPECT_TRUE(isRecord(get("QUILLBAY.ERR"), "QUILLBAY could not find ACTIVITY.002"));
  EXPECT_EQ(get("DAILYDL.BBS").find("ROOTONLY"), std::string::npos);
  EXPECT_EQ(run.out.find("ROOTONLY"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
