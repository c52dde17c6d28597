/*
 * Checks PosixFileSystem on real files: how DOS names find host files whatever their case, and how
 * reads, appends and replacements act on them. The fixture gives each test a scratch directory,
 * and name() builds names that lead into it. Tests set files up with host calls, work through the
 * file system, then look at the result with host calls again. A replacement is written beside the
 * earlier file and takes its name at commit(). Child processes, threads and second opens play the
 * other party where accounts, locks or leases matter.
 */
#include "host/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <set>
#include <thread>

#include "host/Failure.h"
#include "host/WaitNotice.h"
#include "testing/PosixAcl.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Splits an absolute path without its leading slash: "/tmp/x" gives "tmp" and "x", and "/" gives
// no parts.
std::vector<std::string> hostParts(const std::string& path) {
  std::vector<std::string> parts;
  for (const fs::path& part : fs::path(path).relative_path()) parts.push_back(part.string());
  return parts;
}

// The tag values that Linux uses in the stored form of an access ACL.
enum AclTag : std::uint32_t { UserObj = 1, User = 2, GroupObj = 4, Mask = 16, Other = 32 };
// The id in entries that name no particular user or group.
constexpr std::uint32_t kNoId = 0xffffffff;

// Runs body in a child process as nobody (uid and gid 65534, no other group);
// true when it returned true. Needs root.
bool asNobody(const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: once setuid() has given up root, the process may no longer change its
    // groups or gid.
    bool ok =
        ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
    // _exit() does not flush streams, so what the body printed would be lost without this.
    std::cout.flush();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal counts as false, like one that returned false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The listing holds a descriptor of its own, which is counted too. The number therefore serves for
// comparing one call with another, not as an absolute count.
int openDescriptors() {
  return static_cast<int>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every test works in a fresh directory under /tmp, removed afterwards; the
// working directory is restored when a test changed it.
class PosixFileSystemTest : public ::testing::Test {
 protected:
  PosixFileSystemTest() {
    char pattern[] = "/tmp/quillbay-posix-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    // Resolved, because the working directory is reported without links; if /tmp were a link,
    // comparisons with root_ would fail.
    root_ = fs::canonical(pattern).string();
    saved_ = fs::current_path();
  }
  ~PosixFileSystemTest() override {
    // Leaves the scratch directory before removing it, so the process is not left in a directory
    // that no longer exists.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }

  std::string host(const std::string& relative) const { return root_ + "/" + relative; }

  void put(const std::string& relative, const std::string& bytes) const {
    fs::create_directories(fs::path(host(relative)).parent_path());
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(host(relative), std::ios::binary) << bytes;
  }

  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::string bytesOf(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // A name inside the scratch directory, whose own parts stand as host parts.
  DosName name(std::vector<std::string> parts, char drive = 'C') const {
    DosName dos;
    dos.drive = drive;
    dos.hostPrefix = hostParts(root_);
    dos.parts = std::move(parts);
    return dos;
  }

  // Reads from the current position until a read returns 0, which is the end of the file.
  std::string readAll(File& file) {
    std::string bytes;
    char buffer[512];
    while (std::size_t got = file.read(buffer, sizeof buffer)) bytes.append(buffer, got);
    return bytes;
  }

  // The entries of a directory of the scratch directory.
  std::set<std::string> namesIn(const std::string& relative) const {
    // A set, because a directory lists its entries in no particular order.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(host(relative)))
      names.insert(entry.path().filename().string());
    return names;
  }

  PosixFileSystem files;
  std::string root_;
  fs::path saved_;
};

TEST_F(PosixFileSystemTest, LooksUpEachPartWithoutRegardToCase) {
  put("activity.001", "lower");
  put("ACTIVITY.002", "exact");
  put("activity.002", "folded");
  // No exact spelling: the first folded match in byte order.
  put("activity.003", "third");
  put("Activity.003", "second");
  // Capitals sort before small letters in bytes: "ACTIVITy" comes before "Activity" at the second
  // letter, and that before "activity" at the first.
  put("ACTIVITy.003", "first");
  put("bbs/dailydl.bbs", "nested");
  put("Bbs2/Sub/log.txt", "deep");

  struct Case {
    std::vector<std::string> parts;
    const char* bytes;
  } cases[] = {
      {{"ACTIVITY.001"}, "lower"},          {{"ACTIVITY.002"}, "exact"},
      {{"ACTIVITY.003"}, "first"},          {{"BBS", "DAILYDL.BBS"}, "nested"},
      {{"BBS2", "SUB", "LOG.TXT"}, "deep"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<File> file = files.openRead(name(c.parts));
    EXPECT_EQ(readAll(*file), c.bytes) << name(c.parts).text();
  }
}

TEST_F(PosixFileSystemTest, OpensThatCannotResolveFail) {
  put("activity.001", "log");
  put("bbs/dailydl.bbs", "report");
  // Nobody holds the other end of this pipe, so an open that waited for a partner would hang the
  // test instead of failing.
  ASSERT_EQ(::mkfifo(host("PIPE").c_str(), 0644), 0);

  enum Open { Read, Replace, Append };
  struct Case {
    const char* why;
    Open open;
    DosName dos;
  } cases[] = {
      {"missing file", Read, name({"ACTIVITY.002"})},
      {"missing directory", Read, name({"NOPE", "ACTIVITY.001"})},
      {"missing directory on create", Replace, name({"NOPE", "X.BBS"})},
      {"file along the way", Replace, name({"ACTIVITY.001", "X.BBS"})},
      {"directory read", Read, name({"BBS"})},
      {"directory replaced", Replace, name({"BBS"})},
      {"pipe replaced", Replace, name({"PIPE"})},
      {"directory opened to append", Append, name({"BBS"})},
      {"not a regular file", Read, name({"PIPE"})},
      {"empty part", Replace, name({"BBS", ""})},
      {"climbing part", Read, name({"..", "ACTIVITY.001"})},
      {"no parts", Read, name({})},
      {"drive D:", Read, name({"ACTIVITY.001"}, 'D')},
      {"drive D: on create", Replace, name({"NEW.BBS"}, 'D')},
  };
  // Resolving a name may open directories along the way; the count shows that failed opens give
  // them back.
  int before = openDescriptors();
  for (const Case& c : cases) {
    switch (c.open) {
      case Read:
        EXPECT_THROW(files.openRead(c.dos), Failure) << c.why;
        break;
      case Replace:
        EXPECT_THROW(files.createReplacement(c.dos), Failure) << c.why;
        break;
      case Append:
        EXPECT_THROW(files.openReadWrite(c.dos), Failure) << c.why;
        break;
    }
  }
  EXPECT_EQ(openDescriptors(), before);
  // The failed attempts to replace have neither emptied the existing report nor made a new file.
  EXPECT_EQ(bytesOf("bbs/dailydl.bbs"), "report");
  EXPECT_FALSE(fs::exists(host("NEW.BBS")));
}

TEST_F(PosixFileSystemTest, FailureNamesTheFileTheHostPathThatStoppedItAndTheHostReason) {
  put("bbs/dailydl.bbs", "report");
  fs::create_directory(host("dir.bbs"));
  struct Case {
    DosName dos;
    // Where the lookup stopped, not the whole name asked for: for NOSUCH\DAILYDL.BBS it is the
    // path of NOSUCH. Parts already found carry the host's spelling, the missing one the spelling
    // given.
    std::string hostPath;
    std::string reason;
  } cases[] = {
      {name({"ACTIVITY.009"}), host("ACTIVITY.009"), "No such file or directory"},
      {name({"NOSUCH", "DAILYDL.BBS"}), host("NOSUCH"), "No such file or directory"},
      {name({"BBS", "DAILYDL.BBS", "X"}), host("bbs/dailydl.bbs"), "Not a directory"},
      {name({"DIR.BBS"}), host("dir.bbs"), "Is a directory"},
  };
  for (const Case& c : cases) {
    try {
      // The result is dropped, since the open is expected to throw; getting past this line is the
      // failure.
      files.openRead(c.dos);
      ADD_FAILURE() << "open succeeded: " << c.dos.text();
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.operation(), "open " + c.dos.text());
      EXPECT_EQ(failure.hostPath(), c.hostPath);
      EXPECT_EQ(failure.reason(), c.reason);
    }
  }
}

TEST_F(PosixFileSystemTest, HostPathIsWhatAnOpenOrCreateReaches) {
  put("bbs/dailydl.bbs", "report");
  EXPECT_EQ(files.hostPath(name({"BBS", "DAILYDL.BBS"})), host("bbs/dailydl.bbs"));
  // A last part that does not exist yet keeps the spelling given, under the directory's host
  // spelling. A missing directory is a Failure instead, as the next check shows.
  EXPECT_EQ(files.hostPath(name({"BBS", "NEW.BBS"})), host("bbs/NEW.BBS"));
  EXPECT_THROW(files.hostPath(name({"NOSUCH", "NEW.BBS"})), Failure);
  EXPECT_THROW(files.hostPath(name({"NEW.BBS"}, 'D')), Failure);
  // Asking for the path of a new file does not create it.
  EXPECT_FALSE(fs::exists(host("bbs/NEW.BBS")));
}

TEST_F(PosixFileSystemTest, ReplacementTakesAFoldedMatchOrTheUpperCaseNameAtCommit) {
  // Longer than the new text, so that writing over it in place would leave a visible tail.
  put("bbs/dailydl.bbs", "old report, longer than the new one");
  put("bbs2/keep.txt", "");
  ::chmod(host("bbs/dailydl.bbs").c_str(), 0640);

  std::unique_ptr<ReplacementFile> replaced = files.createReplacement(name({"BBS", "DAILYDL.BBS"}));
  replaced->write("new", 3);
  // What is written goes to a second file until the commit, so readers of the report still see the
  // earlier one whole.
  EXPECT_EQ(bytesOf("bbs/dailydl.bbs"), "old report, longer than the new one");
  std::vector<std::string> beside;
  for (const auto& entry : fs::directory_iterator(host("bbs")))
    beside.push_back(entry.path().filename().string());
  ASSERT_EQ(beside.size(), 2u);
  // The directory holds the report and the temporary, in either order; whichever is not the report
  // is the temporary.
  std::string temporary = beside[0] == "dailydl.bbs" ? beside[1] : beside[0];
  EXPECT_EQ(temporary.front(), '.') << temporary;
  replaced->commit();
  EXPECT_EQ(bytesOf("bbs/dailydl.bbs"), "new");
  // The mode 0640 set above is carried over to the new file.
  EXPECT_EQ(fs::status(host("bbs/dailydl.bbs")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  if (::geteuid() == 0) {
    // Root may give the new file the earlier one's owner.
    ASSERT_EQ(::chown(host("bbs/dailydl.bbs").c_str(), 65534, 65534), 0);
    std::unique_ptr<ReplacementFile> owned = files.createReplacement(name({"BBS", "DAILYDL.BBS"}));
    owned->write("new", 3);
    owned->commit();
    struct stat status {};
    ASSERT_EQ(::stat(host("bbs/dailydl.bbs").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
  }
  // The new file took the name of the folded match; a second file in capitals beside it would make
  // later lookups find the wrong one.
  EXPECT_FALSE(fs::exists(host("bbs/DAILYDL.BBS")));
  EXPECT_FALSE(fs::exists(host("bbs/" + temporary)));
  // A replacement can be committed once; its temporary has already been renamed.
  EXPECT_THROW(replaced->commit(), Failure);

  // With nothing to match in BBS2, the file gets the name as given, in capitals.
  std::unique_ptr<ReplacementFile> made = files.createReplacement(name({"BBS2", "DAILYDL.BBS"}));
  made->write("fresh", 5);
  made->commit();
  EXPECT_EQ(bytesOf("bbs2/DAILYDL.BBS"), "fresh");

  // Closed or dropped without a commit: the earlier file stays, nothing else.
  for (bool close : {true, false}) {
    std::unique_ptr<ReplacementFile> dropped =
        files.createReplacement(name({"BBS", "DAILYDL.BBS"}));
    dropped->write("dropped", 7);
    if (close) dropped->close();
    dropped.reset();
    EXPECT_EQ(bytesOf("bbs/dailydl.bbs"), "new");
    // One entry is the earlier report alone, so the temporary is gone in both rounds.
    EXPECT_EQ(std::distance(fs::directory_iterator(host("bbs")), fs::directory_iterator()), 1);
  }

  // Opening to append creates a missing file, with size 0, where openRead() would fail.
  std::unique_ptr<File> appended = files.openReadWrite(name({"QUILLBAY.ERR"}));
  EXPECT_EQ(appended->size(), 0u);
  appended->close();
  EXPECT_TRUE(fs::is_regular_file(host("QUILLBAY.ERR")));
}

// A leftover counts as dead when nobody holds a lock on it. Of the entries below just 4242 is
// removed: 4243 is locked, 4244 is a pipe, the link and the notes file are not leftovers, and 4245
// belongs to another account.
TEST_F(PosixFileSystemTest, ANewReplacementRemovesOnlyTheLeftoversOfKilledRuns) {
  put("board/.quillbay-4242-0123456789ab.tmp", "a killed run's report");
  put("board/.quillbay-4243-0123456789ab.tmp", "a live run's report");
  put("board/.quillbay-notes.txt", "not a leftover");
  fs::create_symlink(host("outside"), host("board/.quillbay-link.tmp"));
  ASSERT_EQ(::mkfifo(host("board/.quillbay-4244-0123456789ab.tmp").c_str(), 0600), 0);
  std::set<std::string> others;
  if (::geteuid() == 0) {
    // Another account's leftover is theirs to remove.
    put("board/.quillbay-4245-0123456789ab.tmp", "nobody's");
    ASSERT_EQ(::chown(host("board/.quillbay-4245-0123456789ab.tmp").c_str(), 65534, 65534), 0);
    others.insert(".quillbay-4245-0123456789ab.tmp");
  }
  int live = ::open(host("board/.quillbay-4243-0123456789ab.tmp").c_str(), O_RDONLY | O_CLOEXEC);
  // The lock belongs to this open of the file, so another open is refused it even within the same
  // process. That lets the test stand in for a live run.
  ASSERT_EQ(::flock(live, LOCK_EX), 0);

  std::unique_ptr<ReplacementFile> first = files.createReplacement(name({"BOARD", "ONE.BBS"}));
  // Made while the first replacement is still being written; its clearing must spare the first
  // one's temporary, or the commit below would fail.
  std::unique_ptr<ReplacementFile> second = files.createReplacement(name({"BOARD", "TWO.BBS"}));
  first->write("one", 3);
  first->commit();
  // Nothing was written to it, yet the commit makes the file, empty.
  second->commit();
  ::close(live);

  std::set<std::string> expected{".quillbay-4243-0123456789ab.tmp",
                                 ".quillbay-notes.txt",
                                 ".quillbay-link.tmp",
                                 ".quillbay-4244-0123456789ab.tmp",
                                 "ONE.BBS",
                                 "TWO.BBS"};
  expected.insert(others.begin(), others.end());
  EXPECT_EQ(namesIn("board"), expected);
  EXPECT_EQ(bytesOf("board/ONE.BBS"), "one");
}

TEST_F(PosixFileSystemTest, NothingIsWrittenThroughALinkButLinksAreRead) {
  put("outside/target", "target");
  put("board/activity.001", "log");
  fs::create_directory_symlink(host("board"), host("linked"));
  fs::create_symlink(host("outside/target"), host("board/dailydl.bbs"));
  fs::create_symlink(host("outside/missing"), host("board/nightdl.bbs"));
  fs::create_symlink(host("outside/target"), host("board/QUILLBAY.ERR"));
  // Lands in board/, since linked is a link to that directory. Its target does not exist, so an
  // open that followed it while creating would make a file outside the board.
  fs::create_symlink(host("outside/missing"), host("linked/ERRORS.ERR"));
  fs::create_symlink(host("outside/target"), host("board/ACTIVITY.002"));

  for (const char* report : {"DAILYDL.BBS", "NIGHTDL.BBS"}) {
    try {
      files.createReplacement(name({"BOARD", report}));
      ADD_FAILURE() << "replaced a link: " << report;
    } catch (const Failure& failure) {
      // The reason has to name the link, so that a failure for some other cause does not pass.
      EXPECT_NE(failure.reason().find("symbolic link"), std::string::npos) << failure.reason();
    }
  }
  for (const char* errors : {"QUILLBAY.ERR", "ERRORS.ERR"}) {
    EXPECT_THROW(files.openReadWrite(name({"BOARD", errors})), Failure) << errors;
  }
  EXPECT_EQ(bytesOf("outside/target"), "target");
  // Neither the report nor the append created the file that the dangling links point to.
  EXPECT_FALSE(fs::exists(host("outside/missing")));
  EXPECT_TRUE(fs::is_symlink(host("board/dailydl.bbs")));
  // The log and the five links, with no temporary left from the refused replacements.
  EXPECT_EQ(std::distance(fs::directory_iterator(host("board")), fs::directory_iterator()), 6);

  // A directory part that is a link is followed; reading follows links.
  std::unique_ptr<ReplacementFile> report = files.createReplacement(name({"LINKED", "NEW.BBS"}));
  report->commit();
  EXPECT_TRUE(fs::exists(host("board/NEW.BBS")));
  // ACTIVITY.002 is itself a link, so this read follows one link for the directory and another for
  // the file.
  EXPECT_EQ(readAll(*files.openRead(name({"LINKED", "ACTIVITY.002"}))), "target");
}

// Equality goes by the file reached, so hard and symbolic links count as the same, while equal
// contents under two names do not. A name that reaches nothing is the same as no other, not even
// itself.
TEST_F(PosixFileSystemTest, SameFileComparesTheFilesTheNamesReach) {
  put("board/quillbay.dat", "config");
  put("board/activity.001", "log");
  put("board/activity.002", "log");
  fs::create_hard_link(host("board/quillbay.dat"), host("board/HARD.BBS"));
  fs::create_symlink(host("board/activity.001"), host("board/soft.bbs"));
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"QUILLBAY.DAT", "QUILLBAY.DAT", true}, {"HARD.BBS", "QUILLBAY.DAT", true},
      {"SOFT.BBS", "ACTIVITY.001", true},     {"ACTIVITY.001", "ACTIVITY.002", false},
      {"MISSING.BBS", "MISSING.BBS", false},  {"MISSING.BBS", "ACTIVITY.001", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.sameFile(name({"BOARD", c.a}), name({"BOARD", c.b})), c.same)
        << c.a << " " << c.b;
  }
  // A missing directory gives false here too, not a Failure.
  EXPECT_FALSE(files.sameFile(name({"NOPE", "X"}), name({"NOPE", "X"})));
}

// What a rotation made of a log: the regular files beside it whose names begin
// with its own, letters in either case; each opens as the file it names, with
// an identity that a rename keeps.
TEST_F(PosixFileSystemTest, RelativesAreTheRegularFilesNamedAfterALog) {
  // Of these, four names fall out: the log itself, ACTIVITY.002, the shorter ACTIVITY.00, and
  // xACTIVITY.001, where the name is not at the start. The directory and the link made below fall
  // out by kind.
  for (const char* entry : {"activity.001", "ACTIVITY.001.1", "activity.001-20270104",
                            "ACTIVITY.0011", "ACTIVITY.002", "ACTIVITY.00", "xACTIVITY.001"}) {
    put(std::string("board/") + entry, entry);
  }
  fs::create_directory(host("board/ACTIVITY.001.d"));
  fs::create_symlink(host("board/ACTIVITY.002"), host("board/ACTIVITY.001.link"));
  std::vector<std::string> found;
  for (const DosName& relative : files.relatives(name({"BOARD", "ACTIVITY.001"}))) {
    found.push_back(relative.parts.back());
    EXPECT_EQ(readAll(*files.openRead(relative)), found.back());
  }
  // In byte order: '.' sorts before '1', and capitals before small letters.
  EXPECT_EQ(found,
            (std::vector<std::string>{"ACTIVITY.001.1", "ACTIVITY.0011", "activity.001-20270104"}));
  // A directory that does not exist gives an empty list instead of a Failure.
  EXPECT_TRUE(files.relatives(name({"NOPE", "ACTIVITY.001"})).empty());

  // The temporary file is closed again at the end of this statement; the identity is a value that
  // outlives it.
  const FileIdentity before = files.openRead(name({"BOARD", "ACTIVITY.001"}))->identity();
  fs::rename(host("board/activity.001"), host("board/activity.001.2"));
  EXPECT_EQ(files.openRead(name({"BOARD", "activity.001.2"}))->identity(), before);
  EXPECT_FALSE(files.openRead(name({"BOARD", "ACTIVITY.002"}))->identity() == before);
}

TEST_F(PosixFileSystemTest, ReadAheadDeliversTheFileBytesForAnyReadSize) {
  // Larger than two read-aheads, with a pattern that does not repeat every 256 bytes.
  std::string bytes(600 * 1024 + 77, '\0');
  // The i / 251 term shifts the pattern as it goes on, so a block that was skipped or delivered
  // twice shows up as different bytes.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  put("ACTIVITY.001", bytes);

  // Sizes such as 1, 7 and 511 start reads at offsets that steps of 512 never reach, so reads can
  // run across the end of a read-ahead.
  const std::size_t sizes[] = {512, 1, 511, 100, 7, 256};
  for (std::size_t size : sizes) {
    std::unique_ptr<File> file = files.openRead(name({"ACTIVITY.001"}));
    EXPECT_EQ(file->size(), bytes.size());
    std::string got;
    char buffer[512];
    while (std::size_t count = file->read(buffer, size)) {
      // A read is only ever short at the end of the file.
      if (count != size) {
        EXPECT_EQ(got.size() + count, bytes.size()) << size;
      }
      got.append(buffer, count);
    }
    EXPECT_EQ(got, bytes) << "reads of " << size;
    // Reading on at the end keeps returning 0.
    EXPECT_EQ(file->read(buffer, 512), 0u);
  }
}

TEST_F(PosixFileSystemTest, OnlyReadsThatMayWaitAreToldBeforehand) {
  // A file just written is in the page cache: straight on through it, after
  // the first read-ahead, nothing waits, so nothing is told.
  struct CountingNotice : WaitNotice {
    // Counts the calls, each made before a read that might wait.
    void beforeWait() noexcept override { ++told; }
    int told = 0;
  } notice;
  StopFlag stop;
  PosixFileSystem noticing(stop, &notice);
  std::string bytes(1024 * 1024 + 99, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 13 + i / 509);
  put("ACTIVITY.001", bytes);
  std::unique_ptr<File> file = noticing.openRead(name({"ACTIVITY.001"}));
  // The open may tell of waits of its own, so later counts are taken relative to this one.
  const int afterOpen = notice.told;
  std::string got;
  char buffer[512];
  while (std::size_t count = file->read(buffer, sizeof buffer)) got.append(buffer, count);
  EXPECT_EQ(got, bytes);
  // The first read-ahead and those at the end of the file (which may grow
  // meanwhile) are told; none of the three full ones in between.
  const int told = notice.told - afterOpen;
  EXPECT_GE(told, 1);
  EXPECT_LE(told, 3);
  // After a seek the next read is told again.
  file->seek(5);
  ASSERT_EQ(file->read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), bytes.substr(5, 3));
  // Exactly one more: the seek ended the straight run, so the read after it is again one that may
  // wait.
  EXPECT_EQ(notice.told - afterOpen, told + 1);
}

TEST_F(PosixFileSystemTest, ReadSeekAndWriteShareOnePosition) {
  put("QUILLBAY.ERR", std::string("0123456789\x1a", 11));
  std::unique_ptr<File> file = files.openReadWrite(name({"QUILLBAY.ERR"}));
  EXPECT_EQ(file->size(), 11u);
  char buffer[512];
  file->seek(5);
  // Asking for 512 bytes from position 5 of 11 gives the 6 that are left.
  ASSERT_EQ(file->read(buffer, 512), 6u);
  EXPECT_EQ(std::string(buffer, 6), std::string("56789\x1a", 6));
  // Overwrite the Ctrl-Z, as an append does.
  file->seek(10);
  file->write("AB\r\n", 4);
  // Four bytes written at 10 end at 14, one of them over the old last byte.
  EXPECT_EQ(file->size(), 14u);

  // A write after a read goes where the read stopped, not where the read-ahead did.
  file->seek(0);
  ASSERT_EQ(file->read(buffer, 2), 2u);
  // The read of two bytes left the position at 2, so "xy" goes over "23" and the next read starts
  // at 4, giving "45". Bytes read ahead before the write must not make it start elsewhere.
  file->write("xy", 2);
  ASSERT_EQ(file->read(buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "45");
  file->close();
  EXPECT_EQ(bytesOf("QUILLBAY.ERR"), "01xy456789AB\r\n");
}

TEST_F(PosixFileSystemTest, AppendHoldsAnExclusiveLockUntilTheClose) {
  // A lock of another open of the file is refused while the file system's
  // open holds one.
  auto lockedByOthers = [this] {
    int fd = ::open(host("QUILLBAY.ERR").c_str(), O_RDWR | O_CLOEXEC);
    bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return refused;
  };
  std::unique_ptr<File> file = files.openReadWrite(name({"QUILLBAY.ERR"}));
  EXPECT_TRUE(lockedByOthers());
  file->write("x", 1);
  // The lock outlasts a write; it goes with the close.
  EXPECT_TRUE(lockedByOthers());
  file->close();
  EXPECT_FALSE(lockedByOthers());
}

TEST_F(PosixFileSystemTest, CloseReleasesTheHandleOnce) {
  put("ACTIVITY.001", "log");
  int before = openDescriptors();
  std::unique_ptr<File> file = files.openRead(name({"ACTIVITY.001"}));
  // Just the file itself stays open, not the directories passed on the way to it.
  EXPECT_EQ(openDescriptors(), before + 1);
  file->close();
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_NO_THROW(file->close());
  {
    // The new file, and its directory for the rename.
    std::unique_ptr<File> dropped = files.createReplacement(name({"DAILYDL.BBS"}));
    EXPECT_EQ(openDescriptors(), before + 2);
  }
  // Dropping the replacement without a close gives back both descriptors.
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(PosixFileSystemTest, ARefusedWriteKeepsTheBytesTheHostTook) {
  std::unique_ptr<File> file = files.openReadWrite(name({"QUILLBAY.ERR"}));
  // A file size limit stands in for a full disk: the host takes four bytes.
  struct sigaction ignore {};
  struct sigaction previous {};
  // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error instead.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so that the process may raise it again without being root.
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The outcome is kept until the limit is back. A check that printed before then could itself be
  // cut off, if the test's output goes to a file.
  bool raised = false;
  try {
    file->write("abcdefgh", 8);
  } catch (const Failure&) {
    raised = true;
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_TRUE(raised);
  file->close();
  // The part the host took stays in the file: four of the eight bytes, matching the limit.
  EXPECT_EQ(bytesOf("QUILLBAY.ERR"), "abcd");
}

TEST_F(PosixFileSystemTest, DriveCIsTheRootAndItsDirectoryTheWorkingOne) {
  EXPECT_EQ(files.currentDrive(), 'C');
  fs::current_path(root_);
  // The parts come without a slash or drive, in the host's own spelling.
  EXPECT_EQ(files.currentDirectory('C'), hostParts(root_));
  fs::current_path("/");
  EXPECT_TRUE(files.currentDirectory('C').empty());
  EXPECT_THROW(files.currentDirectory('D'), Failure);

  // A name from the root, in upper case, reaches the scratch directory.
  put("ACTIVITY.001", "log");
  // Has no hostPrefix, unlike the names from name(), so the scratch directory's own parts are
  // looked up without regard to case as well.
  DosName fromRoot;
  fromRoot.parts = hostParts(root_);
  fromRoot.parts.push_back("ACTIVITY.001");
  for (std::string& part : fromRoot.parts)
    for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(readAll(*files.openRead(fromRoot)), "log");
}

TEST_F(PosixFileSystemTest, AReplacementIsPrivateUntilCompleteThenTakesTheEarlierFilesAccess) {
  put("bbs/dailydl.bbs", "earlier");
  const std::string earlier = host("bbs/dailydl.bbs");
  ASSERT_EQ(::chmod(earlier.c_str(), 0660), 0);
  // The owning group may only read; nobody may read and write; the mask lets
  // both through, so the group bits of the mode are the mask's.
  const std::string acl = aclBytes({{UserObj, 6, kNoId},
                                    {User, 6, 65534},
                                    {GroupObj, 4, kNoId},
                                    {Mask, 6, kNoId},
                                    {Other, 0, kNoId}});
  if (::setxattr(earlier.c_str(), kAcl, acl.data(), acl.size(), 0) != 0 ||
      ::setxattr(earlier.c_str(), "user.board", "main", 4, 0) != 0)
    GTEST_SKIP() << "this file system keeps no ACL or extended attributes";
  // With a umask of 0 the private mode checked below must come from the file system's own doing.
  const mode_t saved = ::umask(0);

  std::unique_ptr<ReplacementFile> report = files.createReplacement(name({"BBS", "DAILYDL.BBS"}));
  report->write("new", 3);
  // The one entry in the directory that is not the report is the temporary.
  std::string temporary;
  for (const std::string& entry : namesIn("bbs"))
    if (entry != "dailydl.bbs") temporary = host("bbs/" + entry);
  struct stat status {};
  ASSERT_EQ(::stat(temporary.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u) << "while it is written, whatever the umask";
  // Neither the ACL nor the other attribute is on the file before it is complete; an early ACL
  // would let nobody read a half-written report.
  EXPECT_EQ(attribute(temporary, kAcl), "none");
  EXPECT_EQ(attribute(temporary, "user.board"), "none");
  report->commit();

  ASSERT_EQ(::stat(earlier.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0660u);
  // The mode alone is not enough: its group bits 6 are the mask's, while the owning group has 4.
  // Copying 0660 without the ACL would give that group the right to write.
  EXPECT_EQ(attribute(earlier, kAcl), acl);
  EXPECT_EQ(attribute(earlier, "user.board"), "main");
  EXPECT_EQ(bytesOf("bbs/dailydl.bbs"), "new");

  // A new file: 0666 less the umask, once complete.
  ::umask(027);
  // 0666 without the bits of 027 is 0640.
  files.createReplacement(name({"BBS", "NEW.BBS"}))->commit();
  ASSERT_EQ(::stat(host("bbs/NEW.BBS").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  ::umask(saved);
}

TEST_F(PosixFileSystemTest, WhatARunnerMayNotGiveOrWriteFailsAndLeavesTheEarlierFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as nobody beside root's files";
  // mkdtemp() makes the directory for its owner alone, so nobody could not even reach the files
  // below.
  fs::permissions(root_, fs::perms::all);
  put("board/readonly.bbs", "read-only");
  ::chmod(host("board/readonly.bbs").c_str(), 0444);
  put("board/rootgrp.bbs", "group root");
  // Owned by nobody but with group root: an owner may give a file only to a group he belongs to,
  // so the new file cannot take over this one's group, which has rights under 0660.
  ASSERT_EQ(::chown(host("board/rootgrp.bbs").c_str(), 65534, 0), 0);
  ::chmod(host("board/rootgrp.bbs").c_str(), 0660);
  put("closed/dailydl.bbs", "in a directory nobody may not write");
  // The file is nobody's, but its directory stays root's. Replacing needs to create and rename in
  // the directory, so owning the file does not help.
  ASSERT_EQ(::chown(host("closed/dailydl.bbs").c_str(), 65534, 65534), 0);
  fs::permissions(host("board"), fs::perms::all);
  // Compared with the listing after the attempts, to show that they left no temporary behind.
  const auto before = namesIn("board");
  struct Case {
    const char* why;
    DosName dos;
    // The word before the DOS name in the failure's operation; the group that cannot be given is
    // reported as "replace", the other two as "create".
    std::string operation;
    std::string hostPath;
    std::string reason;
  } cases[] = {
      {"no write bit, whoever runs", name({"BOARD", "READONLY.BBS"}), "create",
       host("board/readonly.bbs"), "it is a read-only file"},
      {"a group nobody is not in, with bits for it", name({"BOARD", "ROOTGRP.BBS"}), "replace",
       host("board/rootgrp.bbs"),
       "the new file cannot be given the earlier file's group: Operation not permitted"},
      {"a directory that refuses the new file", name({"CLOSED", "DAILYDL.BBS"}), "create",
       host("closed"),
       "Permission denied (the file is replaced by a new one renamed in this directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The comparison is made inside the child, since just its exit status comes back. The printed
    // text shows which failure it was.
    EXPECT_TRUE(asNobody([&] {
      try {
        // Leaving the try block destroys the replacement before the child exits, which is what
        // clears its temporary away.
        std::unique_ptr<ReplacementFile> report = files.createReplacement(c.dos);
        report->write("new", 3);
        report->commit();
        std::cout << "replaced\n";
        return false;
      } catch (const Failure& failure) {
        std::cout << failure.what() << "\n";
        return failure.operation() == c.operation + " " + c.dos.text() &&
               failure.hostPath() == c.hostPath && failure.reason() == c.reason;
      }
    }));
  }
  // The kernel lets root write a file without a write bit, so this refusal comes from the file
  // system's own check of the mode.
  EXPECT_THROW(files.checkReplaceable(name({"BOARD", "READONLY.BBS"})), Failure) << "root too";
  EXPECT_EQ(namesIn("board"), before);
  EXPECT_EQ(bytesOf("board/readonly.bbs"), "read-only");
  EXPECT_EQ(bytesOf("board/rootgrp.bbs"), "group root");
  EXPECT_EQ(bytesOf("closed/dailydl.bbs"), "in a directory nobody may not write");
}

TEST_F(PosixFileSystemTest, WhatIsNotARegularFileIsRefusedByItsKind) {
  ASSERT_EQ(::mkfifo(host("PIPE").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", host("NULL"));
  // A link to the pipe: reading follows it and reports the kind of what it reaches.
  fs::create_symlink(host("PIPE"), host("LINKED"));
  struct Case {
    DosName dos;
    const char* reason;
  } cases[] = {
      {name({"PIPE"}), "it is a FIFO, not a regular file"},
      {name({"LINKED"}), "it is a FIFO, not a regular file"},
      {name({"NULL"}), "it is a device, not a regular file"},
  };
  for (const Case& c : cases) {
    for (bool append : {false, true}) {
      try {
        if (append) {
          files.openReadWrite(c.dos);
        } else {
          files.openRead(c.dos);
        }
        ADD_FAILURE() << "opened " << c.dos.text();
      } catch (const Failure& failure) {
        // A link is never written through, whatever it reaches.
        const bool link = append && c.dos.parts[0] != "PIPE";
        EXPECT_EQ(failure.reason(),
                  link ? "it is a symbolic link, and nothing is written through one" : c.reason)
            << c.dos.text() << (append ? " appended" : " read");
      }
    }
  }
}

TEST_F(PosixFileSystemTest, TheAppendLockIsWaitedForWithinItsTimeAndAStopEndsTheWait) {
  StopFlag stop;
  // The first time bounds the wait for the append lock, here half a second; the second belongs to
  // the wait for a lease, which this test does not reach.
  PosixFileSystem waiting(stop, nullptr,
                          {std::chrono::milliseconds(500), std::chrono::milliseconds(-1)});
  put("QUILLBAY.ERR", "");
  enum End { Released, Stopped, TimedOut };
  for (End end : {Released, Stopped, TimedOut}) {
    SCOPED_TRACE(end);
    // A flag still raised from the Stopped round would end the next wait at once.
    stop.clear();
    int holder = ::open(host("QUILLBAY.ERR").c_str(), O_RDONLY | O_CLOEXEC);
    // Taken before the thread starts, so the open below is sure to meet a held lock.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    std::thread other([&] {
      // Well under the 500 milliseconds allowed, so in the first two rounds the wait ends by the
      // event and not by its time. In the last round the thread does nothing and the time runs
      // out.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (end == Released) ::flock(holder, LOCK_UN);
      // Raises the flag directly; no signal is sent to the process.
      if (end == Stopped) stop.raise(SIGTERM);
    });
    try {
      waiting.openReadWrite(name({"QUILLBAY.ERR"}))->close();
      EXPECT_EQ(end, Released);
    } catch (const Interrupted& interrupted) {
      EXPECT_EQ(end, Stopped);
      EXPECT_EQ(interrupted.signal(), SIGTERM);
    } catch (const Failure& failure) {
      EXPECT_EQ(end, TimedOut);
      EXPECT_EQ(failure.reason(), "it is locked by another process (waited 0.5 seconds)");
    }
    // Joined before the descriptor is closed, because the thread may still use it to unlock.
    other.join();
    ::close(holder);
  }
}

// A child process that holds a write lease on a file until it is asked to give
// it up, then lets go after a pause, or never when pause is negative.
class LeaseHolder {
 public:
  // Returns once the child has reported whether it has the lease, so an open made afterwards is
  // certain to meet it. The caller must check leased(), as a file system may refuse.
  LeaseHolder(const std::string& path, std::chrono::milliseconds pause) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // The signal that the lease is to be broken is waited for, not handled,
      // so that it cannot come before the wait.
      sigset_t asked;
      sigemptyset(&asked);
      sigaddset(&asked, SIGIO);
      ::sigprocmask(SIG_BLOCK, &asked, nullptr);
      int fd = ::open(path.c_str(), O_RDONLY);
      char leased = ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
      // Sent after SIGIO is blocked and the lease is taken; from here on the parent may open the
      // file, and a signal that comes early stays pending for sigwait().
      if (::write(ready[1], &leased, 1) != 1) ::_exit(1);
      int signal = 0;
      ::sigwait(&asked, &signal);
      if (pause.count() < 0) {
        // Keeps the lease until the destructor kills the child.
        for (;;) ::pause();
      }
      ::usleep(static_cast<useconds_t>(pause.count() * 1000));
      ::fcntl(fd, F_SETLEASE, F_UNLCK);
      ::_exit(0);
    }
    ::close(ready[1]);
    char leased = 'n';
    // A child that died without reporting closes its end of the pipe, so the read gives 0 and the
    // lease counts as not taken.
    leased_ = ::read(ready[0], &leased, 1) == 1 && leased == 'y';
    ::close(ready[0]);
  }
  ~LeaseHolder() {
    // Without this test, a failed pipe or fork would leave -1, and kill(-1) signals every process
    // the caller may reach. A child that has already exited is still waited for, so its pid cannot
    // have gone to another process.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool leased() const { return leased_; }

 private:
  pid_t pid_ = -1;
  bool leased_ = false;
};

// Runs the same open three times against a new holder. The holder lets go 50 milliseconds after
// being asked, or never; in the rounds where it never does, a stop or the one-second limit has to
// end the wait.
TEST_F(PosixFileSystemTest, AFileUnderALeaseIsWaitedForUntilItsHolderLetsGo) {
  StopFlag stop;
  // Here the second time counts, the one for leases: 1000 milliseconds, told as "waited 1 second".
  PosixFileSystem waiting(stop, nullptr,
                          {std::chrono::milliseconds(500), std::chrono::milliseconds(1000)});
  put("ACTIVITY.001", "log");
  enum End { LetGo, Stopped, TimedOut };
  for (End end : {LetGo, Stopped, TimedOut}) {
    SCOPED_TRACE(end);
    stop.clear();
    // Made anew in each round, since a lease given up or broken does not serve again; the earlier
    // child is killed at the end of its round.
    LeaseHolder holder(host("ACTIVITY.001"), std::chrono::milliseconds(end == LetGo ? 50 : -1));
    if (!holder.leased()) GTEST_SKIP() << "no lease could be taken here";
    std::thread other([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Raised while the open is waiting, so it must end as Interrupted long before the second is
      // over.
      if (end == Stopped) stop.raise(SIGINT);
    });
    try {
      // Once the holder lets go, the same open goes on and reads the file; the caller does not
      // have to try again.
      EXPECT_EQ(readAll(*waiting.openRead(name({"ACTIVITY.001"}))), "log");
      EXPECT_EQ(end, LetGo);
    } catch (const Interrupted& interrupted) {
      EXPECT_EQ(end, Stopped);
    } catch (const Failure& failure) {
      EXPECT_EQ(end, TimedOut);
      EXPECT_EQ(failure.reason(), "it is held under another process's lease (waited 1 second)");
    }
    other.join();
  }
}

}  // namespace
}  // namespace quillbay
