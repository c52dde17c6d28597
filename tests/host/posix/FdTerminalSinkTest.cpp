#include "host/posix/FdTerminalSink.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <utility>

namespace quillbay {
namespace {

TEST(FdTerminalSinkTest, SendsEveryByteEvenWhenTheReaderIsSlow) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // More than a pipe holds, so that the writes come back partial.
  const std::string bytes(300'000, 'q');
  std::string got;
  std::thread reader([&] {
    char buffer[8192];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  FdTerminalSink sink(ends[1]);
  EXPECT_TRUE(sink.send(bytes));
  ::close(ends[1]);
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(got, bytes);
}

TEST(FdTerminalSinkTest, AGoneTerminalIsReportedNotRaised) {
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  FdTerminalSink closedReader(ends[1]);
  EXPECT_FALSE(closedReader.send("x"));  // EPIPE
  ::close(ends[1]);
  FdTerminalSink closedFd(ends[1]);
  EXPECT_FALSE(closedFd.send("x"));  // EBADF
  std::signal(SIGPIPE, SIG_DFL);
}

TEST(FdTerminalSinkTest, TellsATerminalAndItsSizeFromAPipe) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  FdTerminalSink piped(ends[1]);
  EXPECT_FALSE(piped.isTerminal());
  EXPECT_EQ(piped.size(), std::make_pair(25, 80));
  ::close(ends[0]);
  ::close(ends[1]);

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    GTEST_SKIP() << "no pseudo-terminal here";
  }
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize size{};
  size.ws_row = 3;
  size.ws_col = 4;
  ASSERT_EQ(::ioctl(slave, TIOCSWINSZ, &size), 0);
  FdTerminalSink terminal(slave);
  EXPECT_TRUE(terminal.isTerminal());
  EXPECT_EQ(terminal.size(), std::make_pair(3, 4));
  ::close(slave);
  ::close(master);
}

}  // namespace
}  // namespace quillbay
