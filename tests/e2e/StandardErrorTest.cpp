// Standard error a pipe that nobody reads: the run's warnings are left out
// instead of keeping it waiting, so it goes to its end, and a stop signal ends
// it. Warnings reach the pipe as they are found, not at the end of the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A pipe whose read end the test keeps and never reads until the run ended,
// filled full, or all but its first page.
class FullPipe {
 public:
  explicit FullPipe(bool pageFree) {
    if (::pipe2(ends_, O_CLOEXEC) != 0) std::abort();
    ::fcntl(ends_[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'F');
    while (::write(ends_[1], page.data(), page.size()) > 0) filled_ += page.size();
    ::fcntl(ends_[1], F_SETFL, 0);
    if (pageFree) filled_ -= static_cast<std::size_t>(::read(ends_[0], buffer_, sizeof buffer_));
  }
  ~FullPipe() {
    ::close(ends_[0]);
    if (ends_[1] >= 0) ::close(ends_[1]);
  }
  int writeEnd() const { return ends_[1]; }
  void closeWriteEnd() {
    ::close(ends_[1]);
    ends_[1] = -1;
  }
  std::size_t waiting() const {
    int bytes = 0;
    ::ioctl(ends_[0], FIONREAD, &bytes);
    return static_cast<std::size_t>(bytes);
  }
  std::size_t filled() const { return filled_; }
  // Everything in the pipe after the bytes that filled it.
  std::string rest() {
    std::string all;
    ssize_t n;
    while ((n = ::read(ends_[0], buffer_, sizeof buffer_)) > 0) all.append(buffer_, n);
    return all.substr(std::min(all.size(), filled_));
  }

 private:
  int ends_[2] = {-1, -1};
  std::size_t filled_ = 0;
  char buffer_[4096];
};

// The exit status, or -1 when the program is still running after the
// timeout (it is then killed).
int exitWithin(pid_t pid, std::chrono::seconds timeout) {
  const auto deadline = Clock::now() + timeout;
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &wstatus, 0);
      return -1;
    }
    std::this_thread::sleep_for(5ms);
  }
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

TEST(StandardErrorTest, APipeNobodyReadsNeverHoldsTheRun) {
  struct Case {
    const char* what;
    bool pageFree;  // room for the first warnings, then full
    bool longLog;   // a second log of gigabytes, stopped by SIGTERM
    int status;
  } cases[] = {
      {"a full pipe: the run goes to its end", false, false, 0},
      {"a pipe full after the first warnings: SIGTERM in a long log", true, true, 128 + SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDir scratch;
    const fs::path board = scratch.path();
    std::ofstream(board / "QUILLBAY.DAT", std::ios::binary) << "TODAY\r\nAT\r\nLOG\r\n";
    std::string names;
    for (int i = 0; i < 40; ++i) names += "      * File [A@" + std::to_string(i) + ".ZIP] sent\r\n";
    std::ofstream(board / "ACTIVITY.AT", std::ios::binary) << names;
    std::ofstream(board / "ACTIVITY.LOG", std::ios::binary) << "\r\n";
    if (c.longLog) fs::resize_file(board / "ACTIVITY.LOG", 8ULL << 30);

    FullPipe pipe(c.pageFree);
    const pid_t pid = ProgramRun::start({QUILLBAY_BINARY}, board, pipe.writeEnd());
    ASSERT_GT(pid, 0);
    pipe.closeWriteEnd();
    if (c.longLog) {
      // The first warnings reach the pipe while the run goes on.
      const auto deadline = Clock::now() + 20s;
      while (pipe.waiting() == pipe.filled() && Clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
      }
      ASSERT_GT(pipe.waiting(), pipe.filled()) << "no warning reached the pipe during the run";
      ::kill(pid, SIGTERM);
    }
    const auto sent = Clock::now();
    EXPECT_EQ(exitWithin(pid, 60s), c.status) << "-1: still running after 60 s";
    std::printf("[ figure   ] %s: ended %.1f ms after the full pipe or the signal\n", c.what,
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    if (c.longLog) {
      const std::string warnings = pipe.rest();
      EXPECT_TRUE(warnings.starts_with("quillbay: warning: ")) << warnings;
      EXPECT_NE(warnings.find("has a download named \"A@0.ZIP\""), std::string::npos) << warnings;
    } else {
      EXPECT_NE(readWholeFile(board / "TODAY.BBS").find("A@39.ZIP"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace quillbay
