// Runs the built quillbay-view as a sysop would, on the hand-made display file
// and, once the run writes it, on the example board's report.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "ProgramRun.h"
#include "PtyRun.h"
#include "host/Cp437.h"
#include "host/Version.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kFixtures = fs::path(QUILLBAY_SOURCE_DIR) / "tests/fixtures/view";

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string(QUILLBAY_VIEW_BINARY).empty()) GTEST_SKIP() << "quillbay-view not built";
  }
  static ProgramRun view(std::vector<std::string> arguments, const fs::path& in = kFixtures) {
    arguments.insert(arguments.begin(), QUILLBAY_VIEW_BINARY);
    return ProgramRun::of(arguments, in);
  }
};

TEST_F(ViewTest, ShowsTheFileInColourAsPlainTextAndAsAPage) {
  struct Case {
    std::vector<std::string> options;
    const char* expected;
  } cases[] = {
      // Standard output here is a file: colours only when asked for.
      {{}, "allcodes.txt"},
      {{"--color=never"}, "allcodes.txt"},
      {{"--color=always"}, "allcodes.ans"},
      {{"--color"}, "allcodes.ans"},
      {{"--html"}, "allcodes.html"},
      {{"--html", "--color=never"}, "allcodes.html"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--bbs", "R&D <Board>", "allcodes.bbs"});
    const ProgramRun run = view(arguments);
    EXPECT_EQ(run.status, 0) << c.expected;
    EXPECT_EQ(run.out, readWholeFile(kFixtures / c.expected)) << c.expected;
    EXPECT_EQ(run.err, "") << c.expected;
  }
}

// Runs the viewer with standard output on a pseudo-terminal whose output
// processing is off, so the bytes arrive as sent, and only the environment
// given; standard input stays /dev/null, so a pause does not wait. Empty when
// no pseudo-terminal can be had.
std::optional<std::string> viewOnTerminal(std::vector<std::string> arguments,
                                          std::vector<std::string> environment) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return std::nullopt;
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    ::close(master);
    return std::nullopt;
  }
  const std::string slavePath = ::ptsname(master);
  // Held open until the output has been read, so the terminal never hangs up.
  const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
  termios settings{};
  if (slave < 0 || ::tcgetattr(slave, &settings) != 0) {
    ::close(master);
    return std::nullopt;
  }
  settings.c_oflag &= static_cast<tcflag_t>(~OPOST);
  ::tcsetattr(slave, TCSANOW, &settings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, kFixtures.c_str());
  arguments.insert(arguments.begin(), QUILLBAY_VIEW_BINARY);
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string out;
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    char block[4096];
    ssize_t n;
    while ((n = ::read(master, block, sizeof block)) > 0) {
      out.append(block, static_cast<std::size_t>(n));
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(slave);
  ::close(master);
  return out;
}

TEST_F(ViewTest, OnATerminalColoursUnlessNoColourOrADumbTerminal) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> environment;
    const char* expected;
  } cases[] = {
      {{}, {"TERM=xterm"}, "allcodes.ans"},
      {{}, {"TERM=xterm", "NO_COLOR="}, "allcodes.ans"},
      {{}, {"TERM=xterm", "NO_COLOR=1"}, "allcodes.txt"},
      {{}, {"TERM=dumb"}, "allcodes.txt"},
      {{"--color=never"}, {"TERM=xterm"}, "allcodes.txt"},
      {{"--color=always"}, {"TERM=xterm", "NO_COLOR=1"}, "allcodes.ans"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"--bbs", "R&D <Board>", "allcodes.bbs"});
    const std::optional<std::string> shown = viewOnTerminal(arguments, c.environment);
    if (!shown) GTEST_SKIP() << "no pseudo-terminal here";
    EXPECT_EQ(*shown, readWholeFile(kFixtures / c.expected))
        << c.environment.back() << " " << (c.options.empty() ? "" : c.options[0]);
  }
}

TEST_F(ViewTest, HelpVersionAndWrongCommandLines) {
  for (const char* option : {"--version", "-V"}) {
    const ProgramRun version = view({option});
    EXPECT_EQ(version.status, 0) << option;
    EXPECT_EQ(version.out, "quillbay-view " QUILLBAY_VERSION "\n") << option;
  }
  for (const char* option : {"--help", "-h"}) {
    const ProgramRun help = view({option});
    EXPECT_EQ(help.status, 0) << option;
    EXPECT_TRUE(help.out.starts_with("usage: quillbay-view")) << option << help.out;
  }

  for (const std::vector<std::string>& wrong :
       {std::vector<std::string>{}, {"--colour", "allcodes.bbs"}, {"a", "b"}, {"x", "--bbs"}}) {
    const ProgramRun run = view(wrong);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: quillbay-view"), std::string::npos) << run.err;
  }
  const ProgramRun escaped = view({"--\x1b[2J", "allcodes.bbs"});
  EXPECT_EQ(escaped.status, 2);
  EXPECT_TRUE(escaped.err.starts_with("quillbay-view: unknown option --\\x1b[2J\n")) << escaped.err;
}

// Larger than any report a board keeps, and than the viewer once refused.
TEST_F(ViewTest, ShowsAFileOfAnySize) {
  const ScratchDir dir;
  std::string line(78, 'A');
  line += "\r\n";
  const std::size_t lines = (17u << 20) / line.size() + 1;
  {
    std::ofstream big(dir.path() / "BIG.BBS", std::ios::binary);
    for (std::size_t i = 0; i < lines; ++i) big << line;
  }
  const ProgramRun run = view({"BIG.BBS"}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string shown = std::string(78, 'A') + "\n";
  ASSERT_EQ(run.out.size(), lines * shown.size());
  for (std::size_t at = 0; at < run.out.size(); at += shown.size()) {
    ASSERT_EQ(run.out.compare(at, shown.size(), shown), 0) << "line " << at / shown.size();
  }
}

// Stopped by a signal while it waits at a pause, the viewer puts the terminal
// back, ends the prompt's line and ends as the signal does.
TEST_F(ViewTest, StopSignalAtAPauseEndsThePromptsLine) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    const ScratchDir dir;
    std::ofstream(dir.path() / "PAUSE.BBS", std::ios::binary) << "one\r\n@PAUSE@two\r\n";
    PtyRun run(QUILLBAY_VIEW_BINARY, dir.path(), {.arguments = {"PAUSE.BBS"}});
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForOutput("[Press a key to continue]", 5s)) << run.output();
    // The prompt is sent just before the keyboard is set up for one key.
    for (int tries = 0; tries < 500 && (run.modes().c_lflag & ECHO) != 0; ++tries) {
      std::this_thread::sleep_for(2ms);
    }
    ASSERT_EQ(run.modes().c_lflag & ECHO, 0u) << "the viewer never waited for a key";
    run.signal(signal);
    EXPECT_EQ(run.waitExit(5s), std::optional<int>(128 + signal));
    EXPECT_EQ(run.output(), "one\r\n[Press a key to continue]\x1b[0m\r\n") << signal;
    const termios after = run.modes();
    EXPECT_NE(after.c_lflag & ECHO, 0u) << signal;
    EXPECT_NE(after.c_lflag & ICANON, 0u) << signal;
  }
}

TEST_F(ViewTest, UnreadableFileIsOneLineAndStatusOne) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "ADIR");
  struct Case {
    const char* file;
    const char* error;
  } cases[] = {
      {"NOPE.BBS", "quillbay-view: NOPE.BBS: No such file or directory\n"},
      {"ADIR", "quillbay-view: ADIR: Is a directory\n"},
      {"adir", "quillbay-view: adir: Is a directory\n"},
      // A name never sends its control bytes to the terminal.
      {"\x1b]0;owned\x07.BBS",
       "quillbay-view: \\x1b]0;owned\\x07.BBS: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = view({c.file}, dir.path());
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    EXPECT_EQ(run.err, c.error);
  }
}

TEST_F(ViewTest, FindsTheFileWithoutRegardToCaseExactSpellingFirst) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "Reports");
  fs::copy_file(kFixtures / "allcodes.bbs", dir.path() / "NIGHTDL.BBS");
  fs::copy_file(kFixtures / "allcodes.bbs", dir.path() / "Reports" / "DAILYDL.BBS");
  std::ofstream(dir.path() / "Reports" / "dailydl.bbs", std::ios::binary) << "lower\r\n";
  struct Case {
    std::string file;
    std::string shown;
  } cases[] = {
      {"NIGHTDL.BBS", readWholeFile(kFixtures / "allcodes.txt")},
      {"nightdl.bbs", readWholeFile(kFixtures / "allcodes.txt")},
      {(dir.path() / "NightDL.Bbs").string(), readWholeFile(kFixtures / "allcodes.txt")},
      {"reports/DAILYDL.BBS", readWholeFile(kFixtures / "allcodes.txt")},
      {"REPORTS/dailydl.bbs", "lower\n"},
      {"./reports/../Reports/dailydl.BBS", readWholeFile(kFixtures / "allcodes.txt")},
  };
  for (const Case& c : cases) {
    const ProgramRun run = view({"--bbs", "R&D <Board>", c.file}, dir.path());
    EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
    EXPECT_EQ(run.out, c.shown) << c.file;
  }
}

TEST_F(ViewTest, DashReadsStandardInput) {
  const fs::path file = kFixtures / "allcodes.bbs";
  const ProgramRun shown =
      ProgramRun::of({QUILLBAY_VIEW_BINARY, "--bbs", "R&D <Board>", "-"}, kFixtures, file);
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, readWholeFile(kFixtures / "allcodes.txt"));

  const ProgramRun page =
      ProgramRun::of({QUILLBAY_VIEW_BINARY, "--html", "--bbs=R&D <Board>", "-"}, kFixtures, file);
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_EQ(page.out, readWholeFile(kFixtures / "allcodes.html"));

  // After "--" too, as other tools read it; "./-" names a file called "-".
  const ProgramRun dashed = ProgramRun::of({QUILLBAY_VIEW_BINARY, "--", "-"}, kFixtures, file);
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  const ProgramRun named = ProgramRun::of({QUILLBAY_VIEW_BINARY, "./-"}, kFixtures, file);
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "quillbay-view: ./-: No such file or directory\n");
}

std::string repeat(std::string_view glyph, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += glyph;
  return out;
}

// What the viewer shows for the example board's report, line by line: the
// twelve downloads of its three logs, five names to a row in 14-column zones
// (the last row's free slots 3 and 4 are 14 blanks each, slot 5 nothing),
// under the header and above the footer, each display code as its colour.
// date, time and notice are the parts that vary from run to run and build to
// build; notice is already in UTF-8.
std::string exampleReportOnTheTerminal(const std::string& date, const std::string& time,
                                       const std::string& notice, const std::string& board) {
  const std::string blue = "\x1b[94;40m", yellow = "\x1b[93;40m", white = "\x1b[97;40m";
  const std::string green = "\x1b[92;40m", cyan = "\x1b[96;40m", red = "\x1b[91;40m";
  return "\x1b[2J\x1b[H \n" + blue + repeat("\u2550", 79) + "\n" + yellow +
         " These files were downloaded on " + date + " from: " + white + " " + board + "\n" + blue +
         repeat("\u2500", 79) + green + "\n" +
         "GAMES.ZIP     NEWS1226.TXT  PKZ204G.EXE   DOOMWAD.ZIP   QMODEM.ZIP\n"
         "ANSIART.ZIP   GAMES.ZIP     BWAVE.ZIP     TETRIS.ARJ    FIDONEWS.TXT\n"
         "VGADRV.ZIP    BBSLIST.TXT   " +
         std::string(28, ' ') + "\n" + blue + repeat("\u2500", 79) + "\n" + " " + cyan +
         "A total of" + red + " 12 " + cyan + "files have been downloaded as of " + time + "\n" +
         blue + "\u2552" + repeat("\u2550", 77) + "\u2555\n" + blue +
         "\u2502\x1b[97;41m BBS DAILY DOWNLOAD REPORT   [QUILLBAY v" QUILLBAY_VERSION "]  " +
         notice + " " + blue + "\u2502\n" + "\u2558" + repeat("\u2550", 22) +
         "\u2561\x1b[95;40m A Free Wildcat! SysOp Utility " + blue + "\u255e" +
         repeat("\u2550", 22) + "\u255b\x1b[37;40m\n" + "[Press a key to continue]\n\x1b[0m";
}

TEST_F(ViewTest, ExampleBoardReportAsCallersSeeIt) {
  const ScratchDir board;
  for (const char* name : {"QUILLBAY.DAT", "activity.001", "ACTIVITY.002", "ACTIVITY.003"}) {
    fs::copy_file(fs::path(QUILLBAY_SOURCE_DIR) / "examples" / name, board.path() / name);
  }
  const ProgramRun run = ProgramRun::of({QUILLBAY_BINARY}, board.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string report = readWholeFile(board.path() / "DAILYDL.BBS");

  // The run's date stands after the fixed start of the third line, its start
  // time at the end of the footer's total line, and the owner notice between
  // the banner title and its closing code.
  const std::string dateLead = "@0E@ These files were downloaded on ";
  const std::size_t dateAt = report.find(dateLead);
  ASSERT_NE(dateAt, std::string::npos);
  const std::string date = report.substr(dateAt + dateLead.size(), 8);
  const std::string timeLead = "downloaded as of ";
  const std::size_t timeAt = report.find(timeLead) + timeLead.size();
  const std::string time = report.substr(timeAt, report.find('\r', timeAt) - timeAt);
  const std::string titleLead = "[QUILLBAY v" QUILLBAY_VERSION "]  ";
  const std::size_t noticeAt = report.find(titleLead) + titleLead.size();
  const std::string noticeBytes = report.substr(noticeAt, 29);
  std::string notice;
  for (char c : noticeBytes) notice += Cp437::utf8(static_cast<unsigned char>(c));

  const ProgramRun shown =
      view({"--color=always", "--bbs", "Night Owl", "DAILYDL.BBS"}, board.path());
  EXPECT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out, exampleReportOnTheTerminal(date, time, notice, "Night Owl"));

  const ProgramRun page = view({"--html", "DAILYDL.BBS"}, board.path());
  EXPECT_EQ(page.status, 0) << page.err;
  EXPECT_NE(page.out.find("<title>DAILYDL.BBS</title>"), std::string::npos);
  const ProgramRun named = view({"--html", "--bbs", "Night Owl", "DAILYDL.BBS"}, board.path());
  EXPECT_NE(named.out.find("<title>Night Owl</title>"), std::string::npos);
  EXPECT_NE(page.out.find("<span class=\"f10 b0\">\nGAMES.ZIP     NEWS1226.TXT"), std::string::npos)
      << page.out;
  EXPECT_NE(page.out.find("<span class=\"f15 b4\"> BBS DAILY DOWNLOAD REPORT"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
