// How the real program meets the terminal it is given: nothing painted and no
// holds where nobody sees the screen, a terminal that stops taking output given
// up instead of holding the run, and the screen without colour when NO_COLOR
// asks for it.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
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

class TerminalMannersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(scratch.path() / "QUILLBAY.DAT", "TODAY\r\nLOG\r\n");
    writeFile(scratch.path() / "ACTIVITY.LOG",
              "01-02-24 09:15 ADA LOVELACE logged on, node 1\r\n"
              "      * File [ENGINE.ZIP] downloaded, Zmodem\r\n"
              "      * Logged off\r\n");
  }
  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  bool reportWritten() const {
    return readWholeFile(scratch.path() / "TODAY.BBS").find("ENGINE.ZIP") != std::string::npos;
  }
  // Waits until the report is in place and the first hold has begun.
  void intoTheHold(PtyRun& run) {
    ASSERT_TRUE(run.started());
    for (int i = 0; i < 500 && !reportWritten(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(reportWritten());
    std::this_thread::sleep_for(200ms);
    ASSERT_FALSE(run.waitExit(0s));
  }
  // The terminal's settings are as they were before the run.
  static ::testing::AssertionResult asTheyWere(PtyRun& run) {
    const termios now = run.modes();
    const termios& start = run.startModes();
    if (now.c_iflag != start.c_iflag || now.c_oflag != start.c_oflag ||
        now.c_lflag != start.c_lflag || now.c_cc[VMIN] != start.c_cc[VMIN] ||
        now.c_cc[VTIME] != start.c_cc[VTIME]) {
      return ::testing::AssertionFailure()
             << "lflag " << std::hex << now.c_lflag << " was " << start.c_lflag;
    }
    return ::testing::AssertionSuccess();
  }

  ScratchDir scratch;
};

TEST_F(TerminalMannersTest, WhereNobodySeesTheScreenNothingIsPaintedAndNothingHeld) {
  {
    const auto start = PtyRun::Clock::now();
    const ProgramRun run = ProgramRun::of({QUILLBAY_BINARY}, scratch.path());
    const double took = Seconds(PtyRun::Clock::now() - start).count();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_LT(took, 0.5) << "standard output not a terminal";
    EXPECT_TRUE(reportWritten());
  }
  for (const char* term : {"TERM=dumb", "TERM="}) {
    SCOPED_TRACE(term);
    fs::remove(scratch.path() / "TODAY.BBS");
    const auto start = PtyRun::Clock::now();
    PtyRun run(QUILLBAY_BINARY, scratch.path(), {.environment = {term}});
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.waitExit(5s), std::optional<int>(0));
    EXPECT_LT(Seconds(PtyRun::Clock::now() - start).count(), 0.5);
    EXPECT_EQ(run.output().size(), 0u);
    EXPECT_TRUE(reportWritten());
  }
}

TEST_F(TerminalMannersTest, WarningsOnTheTerminalOfTheScreenComeOnceItIsGivenBack) {
  writeFile(scratch.path() / "ACTIVITY.LOG",
            "      * File [A@B.ZIP] downloaded, Zmodem\r\n"
            "      * File [ENGINE.ZIP] downloaded, Zmodem\r\n");
  PtyRun run(QUILLBAY_BINARY, scratch.path(), {.controlling = true, .errorsOnTerminal = true});
  intoTheHold(run);
  run.typeKeys("x");  // ends the holds
  ASSERT_EQ(run.waitExit(5s), std::optional<int>(0));
  const std::string output = run.output();
  const std::size_t warning = output.find("quillbay: warning: ");
  ASSERT_NE(warning, std::string::npos) << output;
  EXPECT_GT(warning, output.rfind("\x1b[?1049l")) << "written over the screen";
  EXPECT_NE(output.find("has a download named \"A@B.ZIP\"", warning), std::string::npos);
}

TEST_F(TerminalMannersTest, ATerminalThatTakesNoOutputIsGivenUpAndTheRunFinishes) {
  const auto start = PtyRun::Clock::now();
  PtyRun run(QUILLBAY_BINARY, scratch.path(), {.outputStopped = true});
  ASSERT_TRUE(run.started());
  const std::optional<int> status = run.waitExit(5s);
  const double took = Seconds(PtyRun::Clock::now() - start).count();
  ASSERT_TRUE(status) << "the run is held by the stopped terminal";
  EXPECT_EQ(*status, 0);
  // About a second of waiting for the terminal, then no holds.
  EXPECT_GE(took, 0.9);
  EXPECT_LT(took, 2.5);
  EXPECT_TRUE(reportWritten());
  EXPECT_EQ(readWholeFile(scratch.path() / "stderr"), "");
  // What it did not take is dropped and the terminal restored: its own colours,
  // line wrap on, the cursor shown and the shell's screen back, its output
  // running again and its settings as they were.
  const std::string bytes = run.output();
  EXPECT_NE(bytes.find("\x1b[0m\x1b[?7h\x1b[?25h"), std::string::npos) << bytes;
  EXPECT_TRUE(bytes.ends_with("\x1b[?1049l")) << bytes;
  EXPECT_EQ(bytes.find("QUILLBAY"), std::string::npos) << "a dropped frame came out";
  const termios modes = run.modes();
  EXPECT_EQ(modes.c_iflag, run.startModes().c_iflag);
  EXPECT_EQ(modes.c_lflag, run.startModes().c_lflag);
}

TEST_F(TerminalMannersTest, NoColorGivesTheSameScreenWithoutColour) {
  struct Case {
    const char* environment;
    bool coloured;
  } cases[] = {{"NO_COLOR=1", false}, {"NO_COLOR=", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    PtyRun run(QUILLBAY_BINARY, scratch.path(), {.environment = {c.environment}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForOutput("Writing TODAY.BBS", 5s));
    ASSERT_TRUE(run.waitForOutput("QUILLBAY  version " QUILLBAY_VERSION, 5s));
    run.signal(SIGTERM);
    EXPECT_EQ(run.waitExit(5s), std::optional<int>(128 + SIGTERM));
    const std::string bytes = run.output();
    bool colour = false;
    const std::regex sgr("\x1b\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), sgr);
         it != std::sregex_iterator(); ++it) {
      if ((*it)[1] != "0") colour = true;
    }
    EXPECT_EQ(colour, c.coloured);
  }
}

TEST_F(TerminalMannersTest, AKeyEndsTheHoldsAtOnceAndNoKeyReachesTheShell) {
  struct Case {
    const char* name;
    std::string keys;
    int status;
  } cases[] = {
      {"a letter", "q", 0},
      {"an arrow key", "\x1b[A", 0},
      // More than the program takes in at once: the rest waits to be dropped.
      {"a paste", "ls -l\r" + std::string(300, 'x') + "\r", 0},
      {"Ctrl-C keeps its signal", "\x03", 128 + SIGINT},
      {"Ctrl-\\ keeps its signal", "\x1c", 128 + SIGQUIT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(scratch.path() / "TODAY.BBS");
    PtyRun run(QUILLBAY_BINARY, scratch.path(), {.controlling = true});
    intoTheHold(run);
    // Meanwhile: no line editing and no echo; signals and flow control as they were.
    const termios during = run.modes();
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(during.c_lflag & ISIG, run.startModes().c_lflag & ISIG);
    EXPECT_EQ(during.c_iflag, run.startModes().c_iflag);
    const auto typed = PtyRun::Clock::now();
    run.typeKeys(c.keys);
    const std::optional<int> status = run.waitExit(2s);
    const double took = Seconds(PtyRun::Clock::now() - typed).count();
    ASSERT_TRUE(status) << "the holds went on after the key";
    EXPECT_EQ(*status, c.status);
    EXPECT_LT(took, 0.5);
    const std::string bytes = run.output();
    EXPECT_EQ(bytes.find("Thank You"), std::string::npos) << "the farewell was shown";
    EXPECT_TRUE(bytes.ends_with("\x1b[?1049l"));
    EXPECT_TRUE(asTheyWere(run));
    EXPECT_EQ(run.pendingInput(), "");
    EXPECT_TRUE(reportWritten());
  }
}

TEST_F(TerminalMannersTest, CtrlDIsNoKeyAndAKeyEndsTheFarewell) {
  PtyRun run(QUILLBAY_BINARY, scratch.path(), {.controlling = true});
  const auto start = PtyRun::Clock::now();
  intoTheHold(run);
  run.typeKeys("\x04");
  ASSERT_TRUE(run.waitForOutput("Thank You For Using QUILLBAY", 4s));
  // The program may reach its hold before the clock here starts: a small
  // board is scanned while the pseudo-terminal is still being set up.
  EXPECT_GE(Seconds(PtyRun::Clock::now() - start).count(), 2.9);
  const auto typed = PtyRun::Clock::now();
  run.typeKeys(" ");
  EXPECT_EQ(run.waitExit(2s), std::optional<int>(0));
  EXPECT_LT(Seconds(PtyRun::Clock::now() - typed).count(), 0.5);
  EXPECT_TRUE(asTheyWere(run));
  EXPECT_EQ(run.pendingInput(), "");
}

}  // namespace
}  // namespace quillbay
