/*
 * Checks which user, group and supplementary groups a process takes on from the owner of its
 * working directory. Giving up root cannot be undone within a process, so each trial runs in a
 * forked child, which sends one line of text over a pipe for the test to compare. It needs root,
 * since it hands directories to other users.
 */
#include "host/posix/BoardOwner.h"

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

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Who a child process working in directory becomes: "description / uid gid
// groups... / root refused", or the failure.
std::string becomeIn(const std::string& directory) {
  int out[2];
  if (::pipe(out) != 0) return "no pipe";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    std::string told;
    try {
      if (::chdir(directory.c_str()) != 0) throw Failure("chdir", HostError{errno});
      const BoardOwner owner = BoardOwner::ofWorkingDirectory();
      owner.become();
      told = owner.description() + " / " + std::to_string(::getuid()) + " " +
             std::to_string(::getgid());
      gid_t groups[64];
      const int count = ::getgroups(64, groups);
      for (int i = 0; i < count; ++i) told += " " + std::to_string(groups[i]);
      // Regaining root works only while one of the real, effective or saved uids is still 0, so a
      // refusal shows that all three were given up.
      told += ::setuid(0) == 0 ? " / root taken back" : " / root refused";
    } catch (const Failure& failure) {
      told = failure.what();
    }
    if (::write(out[1], told.data(), told.size()) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(out[1]);
  // The parent has closed its own write end, so the reads below meet end of file once the child
  // exits.
  std::string told;
  char buffer[256];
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
  // Only the start and the end are compared, because root's supplementary groups differ from host
  // to host.
  EXPECT_TRUE(own.starts_with("user root (uid 0, gid 0) / 0 0")) << own;
  EXPECT_TRUE(own.ends_with("/ root taken back")) << own;
  fs::remove_all(top);
}

}  // namespace
}  // namespace quillbay
