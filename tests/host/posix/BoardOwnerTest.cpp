/*
 * Checks which account a root process takes on for a board directory, and when it refuses.
 * becomeIn() does the change in a forked child and brings the outcome back as text through a pipe,
 * so the test process itself stays root for the next case. The cases set owner, mode, ACL and
 * QUILLBAY.DAT of a scratch directory and compare that text. Both tests skip without root.
 */
#include "host/posix/BoardOwner.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/Failure.h"
#include "testing/PosixAcl.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Who a child process working in directory becomes: "description / uid gid
// groups... / root refused", or the failure.
std::string becomeIn(const std::string& directory) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  // Giving up root cannot be undone within a process, so each case needs a child of its own.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string told;
    try {
      // enter() comes first and picks the owner; become() then changes the ids. A Failure from
      // either ends up in the catch below.
      const BoardOwner owner = BoardOwner::enter({directory});
      owner.become();
      told = owner.description() + " / " + std::to_string(::getuid()) + " " +
             std::to_string(::getgid());
      gid_t groups[64];
      const int count = ::getgroups(64, groups);
      for (int i = 0; i < count; ++i) told += " " + std::to_string(groups[i]);
      // Succeeds only if the process is still privileged or kept root as a saved id, so "refused"
      // shows that the change went all the way.
      told += ::setuid(0) == 0 ? " / root taken back" : " / root refused";
    } catch (const Failure& failure) {
      told = failure.what();
      char here[4096];
      // Marks a failure that came after the working directory had changed to the board's.
      if (::getcwd(here, sizeof here) != nullptr && here == directory) told += " (entered)";
    }
    if (::write(out[1], told.data(), told.size()) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(out[1]);
  std::string told;
  char buffer[256];
  // The read ends when the child's end of the pipe closes, which needs the parent's own write end
  // closed first. Reading before waiting keeps a child with much to tell from blocking on a full
  // pipe.
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) told.append(buffer, got);
  ::close(out[0]);
  ::waitpid(pid, nullptr, 0);
  return told;
}

TEST(BoardOwnerTest, RootTakesTheBoardDirectoryOwnersAccountAndCannotGoBack) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give directories to other users";
  char pattern[] = "/tmp/quillbay-owner-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string top = pattern;
  struct Case {
    const char* name;
    uid_t uid;
    // The nobody row gives the directory group 0 and expects 65534: with an account entry, the
    // group comes from the entry and not from the directory.
    gid_t gid;
    std::string becomes;
  } cases[] = {
      // nobody's account entry gives gid 65534 (nogroup) and no other group.
      {"nobody", 65534, 0, "user nobody (uid 65534, gid 65534) / 65534 65534 65534 / root refused"},
      // No account entry: the directory's group, and no other.
      {"unknown", 4242, 4343, "uid 4242 (no account entry), gid 4343 / 4242 4343 / root refused"},
  };
  for (const Case& c : cases) {
    const std::string directory = top + "/" + c.name;
    fs::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), c.uid, c.gid), 0);
    EXPECT_EQ(becomeIn(directory), c.becomes) << c.name;
  }
  // Root's own directory: root stays root.
  const std::string own = becomeIn(top);
  EXPECT_TRUE(own.starts_with("user root (uid 0, gid 0) / 0 0")) << own;
  // For root's own directory no id is given up, so setuid(0) succeeds.
  EXPECT_TRUE(own.ends_with("/ root taken back")) << own;
  fs::remove_all(top);
}

// Root never works as root where another account may write the board directory
// or QUILLBAY.DAT, nor as the directory's owner on a QUILLBAY.DAT of a third
// account's; it decides before it reads anything of the board.
TEST(BoardOwnerTest, RootRefusesABoardThatAnotherAccountMayChange) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
  char pattern[] = "/tmp/quillbay-owner-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string top = pattern;
  // Ends each write-bit or ownership refusal, after the remedy particular to it.
  const std::string kWaysOut = ", or give the board to the account that should run it";
  struct Case {
    const char* name;
    mode_t directoryMode;
    uid_t directoryOwner;
    gid_t directoryGroup;
    mode_t configMode;  // 0: no QUILLBAY.DAT
    uid_t configOwner;
    const char* refused;  // where, below the directory; null: not refused
    // Compared in full up to the end of the message, so it includes the remedy offered.
    std::string reason;
    // The two ACL rows differ in the mask, tag 16. Both give user 65534 the bits 7; a mask of 7
    // lets the write bit through, and a mask of 5 leaves 7 & 5 = 5, read and search, so that board
    // is accepted.
    std::string acl = {};  // the directory's access ACL; empty: none
  } cases[] = {
      {"safe", 0755, 0, 0, 0644, 0, nullptr, ""},
      {"writable by group root", 0775, 0, 0, 0664, 0, nullptr, ""},
      {"no QUILLBAY.DAT", 0755, 0, 0, 0, 0, nullptr, ""},
      {"group writable", 0770, 0, 65534, 0644, 0, "",
       "it is writable by group nogroup: remove that write bit" + kWaysOut},
      {"sticky and open to all", 01777, 0, 0, 0644, 0, "",
       "it is writable by others: remove that write bit" + kWaysOut},
      {"QUILLBAY.DAT writable by others", 0755, 0, 0, 0666, 0, "/quillbay.dat",
       "it is writable by others: remove that write bit" + kWaysOut},
      {"QUILLBAY.DAT of nobody's", 0755, 0, 0, 0444, 65534, "/quillbay.dat",
       "it belongs to user nobody: give it to root" + kWaysOut},
      {"QUILLBAY.DAT of a third account's", 0755, 65534, 65534, 0644, 4242, "/quillbay.dat",
       "it belongs to uid 4242: give it to user nobody" + kWaysOut},
      {"QUILLBAY.DAT of root's in nobody's board", 0755, 65534, 65534, 0644, 0, nullptr, ""},
      {"an ACL entry for nobody", 0755, 0, 0, 0644, 0, "",
       "it is writable by user nobody: remove that write bit" + kWaysOut,
       aclBytes({{1, 7, ~0u}, {2, 7, 65534}, {4, 5, ~0u}, {16, 7, ~0u}, {32, 5, ~0u}})},
      {"an ACL entry that its mask bounds", 0755, 0, 0, 0644, 0, nullptr, "",
       aclBytes({{1, 7, ~0u}, {2, 7, 65534}, {4, 5, ~0u}, {16, 5, ~0u}, {32, 5, ~0u}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row's index serves as the directory name.
    const std::string directory = top + "/" + std::to_string(&c - cases);
    fs::create_directory(directory);
    ASSERT_EQ(::chown(directory.c_str(), c.directoryOwner, c.directoryGroup), 0);
    // Set by chmod because the mode of a newly made directory is cut by the umask, which would
    // take away the very write bits under test.
    ASSERT_EQ(::chmod(directory.c_str(), c.directoryMode), 0);
    // Comes after the chmod, which on a directory with an ACL would rewrite the mask entry.
    if (!c.acl.empty() && ::setxattr(directory.c_str(), kAcl, c.acl.data(), c.acl.size(), 0) != 0) {
      ADD_FAILURE() << "this file system keeps no ACL";
      continue;
    }
    if (c.configMode != 0) {
      const std::string config = directory + "/quillbay.dat";
      // A failed open gives -1, and closing that fails too, so this one assertion covers both
      // calls.
      ASSERT_EQ(::close(::open(config.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
      ASSERT_EQ(::chown(config.c_str(), c.configOwner, 0), 0);
      ASSERT_EQ(::chmod(config.c_str(), c.configMode), 0);
    }
    const std::string told = becomeIn(directory);
    if (c.refused == nullptr) {
      EXPECT_EQ(told.find("cannot"), std::string::npos) << told;
      // Which ending it is depends on the row: boards of root's keep root, those of nobody's give
      // it up.
      EXPECT_TRUE(told.ends_with("/ root refused") || told.ends_with("/ root taken back")) << told;
    } else {
      // The path is the host's, with the lower-case spelling the file was made with.
      EXPECT_TRUE(told.ends_with(": " + directory + c.refused + ": " + c.reason + " (entered)"))
          << told;
    }
  }
  fs::remove_all(top);
}

}  // namespace
}  // namespace quillbay
