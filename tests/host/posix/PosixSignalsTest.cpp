#include "host/posix/PosixSignals.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

namespace quillbay {
namespace {

TEST(PosixSignalsTest, NotesTheSignalInTheFlagAndReraisesItWithTheDefaultAction) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          StopFlag stop;
          PosixSignals::install(stop);
          if (stop.pending() != 0) std::_Exit(3);
          std::raise(signal);  // survives: the handler only notes it
          if (stop.pending() != signal) std::_Exit(4);
          PosixSignals::reraise(stop.pending());
          std::_Exit(5);
        },
        ::testing::KilledBySignal(signal), "");
  }
}

// SIGTSTP leaves pending at 0; by the end of check() suspend must have run exactly once, or the
// child exits with 4.
TEST(PosixSignalsTest, TerminalStopIsNotedAsASuspensionNotAStop) {
  EXPECT_EXIT(
      {
        StopFlag stop;
        PosixSignals::install(stop);
        struct Counting : StopFlag::Suspension {
          void suspend() override { ++count; }
          int count = 0;
        } suspension;
        stop.onSuspend(&suspension);
        std::raise(SIGTSTP);  // noted: the process does not stop here
        if (stop.pending() != 0) std::_Exit(3);
        stop.check();
        std::_Exit(suspension.count == 1 ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// A read that waits (here on a pipe nobody writes) is cut short by a stop, so
// that its caller sees the flag; a suspension request lets it go on.
TEST(PosixSignalsTest, AStopCutsShortTheCallItComesInAndASuspensionDoesNot) {
  EXPECT_EXIT(
      {
        ::alarm(5);  // a read that is never cut short ends the test
        StopFlag stop;
        PosixSignals::install(stop);
        int pipe[2];
        if (::pipe(pipe) != 0) std::_Exit(2);
        const pthread_t reader = ::pthread_self();
        std::thread signaller([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ::pthread_kill(reader, SIGTSTP);
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          if (::write(pipe[1], "x", 1) != 1) std::_Exit(3);
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          ::pthread_kill(reader, SIGTERM);
        });
        char byte;
        const bool wentOn = ::read(pipe[0], &byte, 1) == 1;
        const bool cutShort = ::read(pipe[0], &byte, 1) < 0 && errno == EINTR;
        signaller.join();
        std::_Exit(wentOn && cutShort && stop.pending() == SIGTERM ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(PosixSignalsTest, AClosedPipeDoesNotEndTheProgram) {
  EXPECT_EXIT(
      {
        StopFlag stop;
        PosixSignals::install(stop);
        std::raise(SIGPIPE);
        std::_Exit(stop.pending() == 0 ? 0 : 6);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillbay
