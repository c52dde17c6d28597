/*
 * Drives the sink over real pipes, first with a reader slower than the writer, then with the other
 * end or the descriptor itself closed.
 */
#include "platform/FdTerminalSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

namespace quillbay {
namespace {

TEST(FdTerminalSinkTest, SendsEveryByteEvenWhenTheReaderIsSlow) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // More than a pipe holds, so that the writes come back partial.
  const std::string bytes(300'000, 'q');
  std::string got;
  // Without this thread draining the pipe, send would block for good once the pipe was full.
  std::thread reader([&] {
    char buffer[8192];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  FdTerminalSink sink(ends[1]);
  EXPECT_TRUE(sink.send(bytes));
  ::close(ends[1]);
  // The closed write end gives read its 0, without which join would not return.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(got, bytes);
}

TEST(FdTerminalSinkTest, AGoneTerminalIsReportedNotRaised) {
  // With SIGPIPE at its default action the write would kill the test process before EPIPE could be
  // returned.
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

}  // namespace
}  // namespace quillbay
