/*
 * Checks the process-wide signal flag in child processes, where the handlers installed and the
 * static state they change end with the child.
 */
#include "platform/SignalFlag.h"

#include <gtest/gtest.h>

#include <csignal>

namespace quillbay {
namespace {

TEST(SignalFlagTest, NotesTheSignalAndReraisesItWithTheDefaultAction) {
  // Both signals end a process by default, which the reraise relies on to be seen as
  // KilledBySignal.
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    EXPECT_EXIT(
        {
          SignalFlag::install();
          if (SignalFlag::pending() != 0) std::_Exit(3);
          std::raise(signal);  // survives: the handler only notes it
          if (SignalFlag::pending() != signal) std::_Exit(4);
          SignalFlag::reraise(SignalFlag::pending());
          std::_Exit(5);
        },
        ::testing::KilledBySignal(signal), "");
  }
}

TEST(SignalFlagTest, AClosedPipeDoesNotEndTheProgram) {
  EXPECT_EXIT(
      {
        SignalFlag::install();
        std::raise(SIGPIPE);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillbay
