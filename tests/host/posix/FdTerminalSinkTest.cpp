/*
 * Checks a sink that writes to a file descriptor, against real pipes and pseudo-terminals. A send
 * writes everything or returns false; an offer takes what fits within a wait given in microseconds
 * and tells whether the reader is gone; a discard frees a stalled terminal. The tests open the
 * descriptors and close them themselves, around the sink. Those that write to a pipe without a
 * reader ignore SIGPIPE first, since the signal would end the process, and restore its default
 * afterwards.
 */
#include "host/posix/FdTerminalSink.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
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
  // The reader has to run beside the send: on a single thread, a blocking write to the full pipe
  // would never return.
  std::thread reader([&] {
    char buffer[8192];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  FdTerminalSink sink(ends[1]);
  EXPECT_TRUE(sink.send(bytes));
  ::close(ends[1]);
  // The reader stops only at end of file, which closing the write end brings; joined before that,
  // it would hang.
  reader.join();
  ::close(ends[0]);
  EXPECT_EQ(got, bytes);
}

TEST(FdTerminalSinkTest, AnOfferNeverBlocksAndLeavesTheDescriptorAsItWas) {
  using std::chrono::steady_clock;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // O_NONBLOCK belongs to the open file description, so a sink that left it set would change the
  // descriptor for everyone who shares it.
  const int flags = ::fcntl(ends[1], F_GETFL);
  StopFlag stop;
  FdTerminalSink sink(ends[1], &stop);
  // Nobody reads: the pipe takes what it holds and not a byte more.
  const std::string bytes(1 << 20, 'q');
  const TerminalSink::Taken first = sink.offer(bytes, 0);
  EXPECT_FALSE(first.gone);
  EXPECT_GT(first.bytes, 0u);
  EXPECT_LT(first.bytes, bytes.size());
  EXPECT_EQ(::fcntl(ends[1], F_GETFL), flags);

  // The pipe stays full through these cases, so each offer takes 0 bytes and only its duration
  // differs. The last asks for 5 seconds with the stop already raised, and must return after at
  // least 0.03 but at most 0.5 seconds.
  struct Case {
    const char* name;
    std::int64_t waitMicros;
    bool stopped;
    double atLeast, atMost;  // seconds
  } cases[] = {
      {"no wait", 0, false, 0.0, 0.02},
      {"a short wait", 60'000, false, 0.05, 0.5},
      {"a long wait cut short by a stop", 5'000'000, true, 0.03, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stopped) stop.raise(SIGTERM);
    const steady_clock::time_point start = steady_clock::now();
    const TerminalSink::Taken taken = sink.offer("more", c.waitMicros);
    const double seconds = std::chrono::duration<double>(steady_clock::now() - start).count();
    EXPECT_EQ(taken.bytes, 0u);
    EXPECT_FALSE(taken.gone);
    EXPECT_GE(seconds, c.atLeast);
    EXPECT_LE(seconds, c.atMost);
  }

  // Once the reader makes room, a waiting offer takes everything.
  std::thread reader([&] {
    char buffer[65536];
    std::size_t total = 0;
    // The write end is still open, so the loop counts up to the full 1 MiB instead of waiting for
    // end of file.
    while (total < bytes.size()) {
      const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
  });
  // The stop raised by the last case would otherwise cut this wait short as well.
  stop.clear();
  const TerminalSink::Taken rest =
      sink.offer(std::string_view(bytes).substr(first.bytes), 5'000'000);
  EXPECT_EQ(rest.bytes, bytes.size() - first.bytes);
  reader.join();
  ::close(ends[0]);
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_TRUE(sink.offer("x", 0).gone);  // EPIPE
  std::signal(SIGPIPE, SIG_DFL);
  ::close(ends[1]);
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
  // The size is rows, then columns; a pipe has none, so 25 by 80 is expected.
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

TEST(FdTerminalSinkTest, AStalledTerminalTakesBytesAgainAfterADiscardWithItsSettingsKept) {
  // Output stopped as by Ctrl-S, and a reader that stopped reading: both take
  // nothing more until the sink discards what they hold.
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "stopped by Ctrl-S" : "not read");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      GTEST_SKIP() << "no pseudo-terminal here";
    }
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios modes{};
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    // IXON makes the terminal act on the Ctrl-S byte, and without OPOST the output bytes pass
    // through unchanged.
    modes.c_iflag |= IXON;
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
    // Ctrl-S typed at the terminal (which tcflow(TCOON) does not undo on Linux).
    if (stopped) {
      ASSERT_EQ(::write(master, "\x13", 1), 1);
    }
    const int flags = ::fcntl(slave, F_GETFL);
    {
      FdTerminalSink sink(slave);
      const std::string screen(1 << 16, 'q');
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      // A terminal may pass bytes on between its buffers and have room again, so offers repeat
      // until one takes nothing. The deadline ends the loop if that never happens.
      while (sink.offer(screen, 0).bytes > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_EQ(sink.offer("R", 0).bytes, 0u);
      sink.discard();
      EXPECT_EQ(sink.offer("R", 0).bytes, 1u);
    }
    // This is compared after the sink is destroyed, so anything it changed for its lifetime must
    // be back in place.
    EXPECT_EQ(::fcntl(slave, F_GETFL), flags);
    termios after{};
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, modes.c_iflag);
    EXPECT_EQ(after.c_oflag, modes.c_oflag);
    EXPECT_EQ(after.c_lflag, modes.c_lflag);
    // The reader gets at most what it held before, then the new byte.
    std::string got;
    char buffer[65536];
    pollfd ready{master, POLLIN, 0};
    // The slave is still open, so there is no end of file to wait for: 100 ms of silence ends the
    // reading.
    while (::poll(&ready, 1, 100) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), 'R');
    ::close(slave);
    ::close(master);
  }
}

}  // namespace
}  // namespace quillbay
