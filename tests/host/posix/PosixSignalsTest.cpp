/*
 * Checks how process signals become notes in a StopFlag and, on request, end the process by the
 * same signal. Every scenario runs in a child process made by EXPECT_EXIT, so installed handlers
 * and the death itself stay out of the test runner; distinct exit codes tell which step went
 * wrong.
 */
#include "host/posix/PosixSignals.h"

#include <gtest/gtest.h>

#include <csignal>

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
