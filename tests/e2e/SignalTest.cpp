// Stop and suspend signals against the real program on a pseudo-terminal, at
// each place a run can be: scanning lines, inside a run of NUL bytes, in the
// finished screen's hold, and drawing on a terminal that has stopped taking
// output. Each case checks the time from the signal to the end (or the stop),
// the exit status and that the terminal was given back (cursor shown, line wrap
// on, alternate screen left).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "ProgramRun.h"
#include "PtyRun.h"
#include "host/Version.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Seconds = std::chrono::duration<double>;

enum class Place { Scanning, NulRun, Hold, StalledTerminal };

const char* name(Place place) {
  switch (place) {
    case Place::Scanning:
      return "Scanning";
    case Place::NulRun:
      return "NulRun";
    case Place::Hold:
      return "Hold";
    case Place::StalledTerminal:
      return "StalledTerminal";
  }
  return "";
}

// After the last set-up, each mode the presenter set is set back.
::testing::AssertionResult givenBack(const std::string& bytes) {
  static const struct {
    const char* set;
    const char* reset;
  } kModes[] = {
      {"\x1b[?25l", "\x1b[?25h"}, {"\x1b[?7l", "\x1b[?7h"}, {"\x1b[?1049h", "\x1b[?1049l"}};
  for (const auto& mode : kModes) {
    const std::size_t lastSet = bytes.rfind(mode.set);
    const std::size_t lastReset = bytes.rfind(mode.reset);
    if (lastSet == std::string::npos) {
      return ::testing::AssertionFailure() << "never set " << mode.set + 1;
    }
    if (lastReset == std::string::npos || lastReset < lastSet) {
      return ::testing::AssertionFailure() << mode.set + 1 << " is not set back at the end";
    }
  }
  return ::testing::AssertionSuccess();
}

class SignalTest : public ::testing::TestWithParam<std::tuple<int, Place>> {
 protected:
  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A board for the place: 24 scans of a log of 8 Mi lines (seconds of
  // scanning), of two lengths so that the read-ahead blocks do not all end
  // after the same count of lines; one log of a sparse 8 GiB of NUL bytes; a small board that is
  // soon in its hold.
  void makeBoard(Place place) {
    const fs::path board = scratch.path();
    if (place == Place::Hold) {
      writeFile(board / "QUILLBAY.DAT", "TODAY\r\nLOG\r\n");
      writeFile(board / "ACTIVITY.LOG",
                "01-02-24 09:15 ADA LOVELACE logged on, node 1\r\n"
                "      * File [ENGINE.ZIP] downloaded, Zmodem\r\n");
    } else if (place == Place::NulRun) {
      writeFile(board / "QUILLBAY.DAT", "TODAY\r\nLOG\r\n");
      writeFile(board / "ACTIVITY.LOG", "");
      fs::resize_file(board / "ACTIVITY.LOG", 8ULL << 30);
    } else {
      std::string list = "TODAY\r\n";
      for (int i = 0; i < 24; ++i) list += "LOG\r\n";
      writeFile(board / "QUILLBAY.DAT", list);
      std::string lines;
      lines.reserve(20 << 20);
      for (int i = 0; i < (4 << 20); ++i) lines += "x\r\n\r\n";
      writeFile(board / "ACTIVITY.LOG", lines);
    }
  }

  // Brings the run to the place.
  void reach(PtyRun& run, Place place) {
    switch (place) {
      case Place::Scanning:
      case Place::NulRun:
        ASSERT_TRUE(run.waitForOutput("ACTIVITY.LOG", 5s));
        std::this_thread::sleep_for(100ms);
        break;
      case Place::Hold:
        for (int i = 0; i < 500 && !fs::exists(scratch.path() / "TODAY.BBS"); ++i) {
          std::this_thread::sleep_for(10ms);
        }
        std::this_thread::sleep_for(400ms);  // the hold lasts three seconds
        break;
      case Place::StalledTerminal:
        ASSERT_TRUE(run.waitForOutput("ACTIVITY.LOG", 5s));
        run.stopOutput();
        std::this_thread::sleep_for(300ms);
        break;
    }
  }

  static void reportFigure(const std::string& what, double seconds) {
    std::printf("[ figure   ] %s: %.1f ms\n", what.c_str(), seconds * 1000);
  }

  ScratchDir scratch;
};

TEST_P(SignalTest, StopSignalEndsTheRunAtOnceAndGivesTheTerminalBack) {
  const auto [signal, place] = GetParam();
  makeBoard(place);
  PtyRun run(QUILLBAY_BINARY, scratch.path());
  ASSERT_TRUE(run.started());
  reach(run, place);
  ASSERT_FALSE(run.waitExit(0s)) << "the run ended before the signal";

  const auto sent = PtyRun::Clock::now();
  run.signal(signal);
  const std::optional<int> status = run.waitExit(5s);
  const double took = Seconds(PtyRun::Clock::now() - sent).count();
  reportFigure(std::string(strsignal(signal)) + " at " + name(place), took);
  ASSERT_TRUE(status) << "still running 5 s after the signal";
  EXPECT_EQ(*status, 128 + signal);
  EXPECT_LT(took, 0.5);
  // A stalled terminal too: what it did not take is dropped.
  EXPECT_TRUE(givenBack(run.output()));
  EXPECT_EQ(run.modes().c_iflag, run.startModes().c_iflag);
  // One line says what stopped the run and what became of the report: in the
  // hold the new one is already in place.
  EXPECT_EQ(readWholeFile(scratch.path() / "stderr"),
            std::string("quillbay: stopped by SIG") + sigabbrev_np(signal) +
                (place == Place::Hold ? "; the new report is in place\n"
                                      : "; the report is left as it was\n"));
}

INSTANTIATE_TEST_SUITE_P(Places, SignalTest,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                                            ::testing::Values(Place::Scanning, Place::Hold,
                                                              Place::StalledTerminal)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Place>>& param) {
                           return std::string(sigabbrev_np(std::get<0>(param.param))) + "_" +
                                  name(std::get<1>(param.param));
                         });

class SuspendTest : public SignalTest {};

TEST_P(SuspendTest, TerminalStopGivesTheTerminalBackAndContinuingRedrawsIt) {
  const Place place = std::get<1>(GetParam());
  makeBoard(place);
  PtyRun run(QUILLBAY_BINARY, scratch.path());
  ASSERT_TRUE(run.started());
  reach(run, place);

  const auto sent = PtyRun::Clock::now();
  run.signal(SIGTSTP);
  ASSERT_TRUE(run.waitStopped(5s)) << "not stopped 5 s after SIGTSTP";
  const double took = Seconds(PtyRun::Clock::now() - sent).count();
  reportFigure(std::string("TSTP at ") + name(place), took);
  run.settle();
  const std::size_t stopped = run.outputSize();
  EXPECT_LT(took, 0.5);
  EXPECT_TRUE(givenBack(run.output()));
  if (place == Place::StalledTerminal) run.resumeOutput();

  run.signal(SIGCONT);
  if (place != Place::StalledTerminal) {
    // Set up again and the whole screen drawn anew: the title is sent again.
    EXPECT_TRUE(run.waitForOutput("\x1b[?1049h", 2s, stopped));
    EXPECT_TRUE(run.waitForOutput("QUILLBAY  version " QUILLBAY_VERSION, 2s, stopped));
  }
  std::this_thread::sleep_for(50ms);
  ASSERT_FALSE(run.waitExit(0s)) << "the run ended instead of going on";
  run.signal(SIGTERM);
  EXPECT_EQ(run.waitExit(5s), std::optional<int>(128 + SIGTERM));
  if (place != Place::StalledTerminal) {
    EXPECT_TRUE(givenBack(run.output()));
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SuspendTest,
                         ::testing::Combine(::testing::Values(SIGTSTP),
                                            ::testing::Values(Place::Scanning, Place::Hold,
                                                              Place::StalledTerminal)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Place>>& param) {
                           return std::string(name(std::get<1>(param.param)));
                         });

// A stop inside a run of NUL bytes, where no line ends for gigabytes: the reader
// looks at the stop flag as it reads, not only the scan between lines.
class NulRunSignalTest : public SignalTest {};

TEST_P(NulRunSignalTest, StopSignalInsideARunOfNulBytes) {
  const int signal = std::get<0>(GetParam());
  makeBoard(Place::NulRun);
  PtyRun run(QUILLBAY_BINARY, scratch.path());
  ASSERT_TRUE(run.started());
  reach(run, Place::NulRun);
  const auto sent = PtyRun::Clock::now();
  run.signal(signal);
  const std::optional<int> status = run.waitExit(5s);
  const double took = Seconds(PtyRun::Clock::now() - sent).count();
  reportFigure(std::string(strsignal(signal)) + " in a run of NUL bytes", took);
  ASSERT_TRUE(status) << "still running 5 s after the signal";
  EXPECT_EQ(*status, 128 + signal);
  EXPECT_LT(took, 0.5);
  EXPECT_TRUE(givenBack(run.output()));
}

INSTANTIATE_TEST_SUITE_P(Signals, NulRunSignalTest,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                                            ::testing::Values(Place::NulRun)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Place>>& param) {
                           return std::string(sigabbrev_np(std::get<0>(param.param)));
                         });

}  // namespace
}  // namespace quillbay
