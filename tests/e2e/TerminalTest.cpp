// Runs the real program on a small board inside tmux, 80 x 25, and compares the
// pane, glyph and colour of every cell, with the finished screen during the
// three-second hold and with the farewell box during its two seconds; after the
// run, by its end or by Ctrl-C, the pane shows the shell's own screen again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../console/Pictures.h"
#include "ProgramRun.h"
#include "host/Cp437.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// One cell of the captured pane: its character as UTF-8 and its SGR colour
// numbers (-1 for the terminal's own colour).
struct PaneCell {
  std::string glyph;
  int foreground = -1;
  int background = -1;
};
using Pane = std::vector<std::vector<PaneCell>>;

int ecma(int ibm) {
  static constexpr int kOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kOrder[ibm & 7];
}

// Reads capture-pane -e -p output: the colour state carries across lines.
Pane parsePane(const std::string& text) {
  Pane pane(1);
  int foreground = -1;
  int background = -1;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n') {
      pane.emplace_back();
      ++i;
    } else if (byte == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == ';')) {
        ++end;
      }
      if (end < text.size() && text[end] == 'm') {
        std::string params = text.substr(i + 2, end - i - 2);
        if (params.empty()) params = "0";
        std::size_t from = 0;
        while (from <= params.size()) {
          const std::size_t to = std::min(params.find(';', from), params.size());
          const int n = std::stoi(params.substr(from, to - from));
          if (n == 0) foreground = background = -1;
          if (n == 39) foreground = -1;
          if (n == 49) background = -1;
          if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) foreground = n;
          if (n >= 40 && n <= 47) background = n;
          from = to + 1;
        }
      }
      i = end + 1;
    } else {
      std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      pane.back().push_back(PaneCell{text.substr(i, length), foreground, background});
      i += length;
    }
  }
  return pane;
}

// Names the cells where the pane differs from the grid, or nothing when it
// shows exactly the grid.
std::string differences(const Grid& expected, const Pane& pane) {
  std::string report;
  int count = 0;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& cell = expected[r][c];
      const int fg = cell.colour.foreground < 8 ? 30 + ecma(cell.colour.foreground)
                                                : 90 + ecma(cell.colour.foreground - 8);
      const int bg = 40 + ecma(cell.colour.background);
      const bool present =
          r < static_cast<int>(pane.size()) && c < static_cast<int>(pane[r].size());
      const PaneCell seen = present ? pane[r][c] : PaneCell{"(none)", -1, -1};
      if (seen.glyph == Cp437::utf8(cell.glyph) && seen.foreground == fg && seen.background == bg) {
        continue;
      }
      if (++count <= 10) {
        report += "row " + std::to_string(r + 1) + " column " + std::to_string(c + 1) +
                  ": expected '" + std::string(Cp437::utf8(cell.glyph)) + "' " +
                  std::to_string(fg) + ";" + std::to_string(bg) + ", saw '" + seen.glyph + "' " +
                  std::to_string(seen.foreground) + ";" + std::to_string(seen.background) + "\n";
      }
    }
  }
  return count == 0 ? "" : std::to_string(count) + " cells differ\n" + report;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (ProgramRun::of({"tmux", "-V"}, ".").status != 0) GTEST_SKIP() << "tmux is not installed";
    const fs::path board = scratch.path();
    writeFile(board / "QUILLBAY.DAT", "TODAY\r\nLOG\r\n");
    writeFile(board / "ACTIVITY.LOG",
              "01-02-24 09:15 ADA LOVELACE logged on, node 1\r\n"
              "      * File [ENGINE.ZIP] downloaded, Zmodem\r\n"
              "      * File [NOTES.TXT] downloaded, Zmodem\r\n"
              "      * Logged off\r\n");
    writeFile(board / "tmux.conf", "set -g status off\n");
  }
  void TearDown() override {
    if (started) tmux({"kill-server"});
  }

  static void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ProgramRun tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-S", (scratch.path() / "sock").string(), "-f",
                                         (scratch.path() / "tmux.conf").string()});
    return ProgramRun::of(arguments, scratch.path());
  }
  // Captures the pane until it shows the grid or the time is up; returns what
  // still differs at the last capture.
  std::string waitFor(const Grid& expected, Clock::time_point deadline) {
    std::string last = "nothing captured";
    do {
      const ProgramRun capture = tmux({"capture-pane", "-e", "-p", "-N", "-t", "quillbay"});
      if (capture.status == 0) {
        last = differences(expected, parsePane(capture.out));
        if (last.empty()) return last;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40));
    } while (Clock::now() < deadline);
    return last;
  }

  // Starts the program in a tmux session on the board, after a line of the
  // shell's own; the shell around it writes its exit status to the file
  // "status" and keeps the pane open a while.
  // wrapper: a command the program runs under, with its arguments.
  bool startRun(const std::string& shellPrologue, const std::string& wrapper = "") {
    const std::string command = shellPrologue + "echo 'the shell was here'; " + wrapper + "'" +
                                std::string(QUILLBAY_BINARY) + "'; echo $? > '" + statusPath() +
                                "'; sleep 3";
    const ProgramRun session =
        tmux({"new-session", "-d", "-s", "quillbay", "-x", "80", "-y", "25", command});
    started = session.status == 0;
    return started;
  }
  // Once the run has ended the pane shows the shell's screen again.
  ::testing::AssertionResult shellScreenIsBack() {
    const ProgramRun capture = tmux({"capture-pane", "-p", "-t", "quillbay"});
    if (capture.out.find("the shell was here") == std::string::npos ||
        capture.out.find("QUILLBAY") != std::string::npos) {
      return ::testing::AssertionFailure() << "the pane shows:\n" << capture.out;
    }
    const ProgramRun alternate =
        tmux({"display-message", "-p", "-t", "quillbay", "#{alternate_on}"});
    if (alternate.out != "0\n")
      return ::testing::AssertionFailure() << "still on the alternate screen";
    return ::testing::AssertionSuccess();
  }
  std::string statusPath() const { return (scratch.path() / "status").string(); }
  std::string waitForStatus(Clock::time_point deadline) const {
    while (Clock::now() < deadline) {
      const std::string text = readWholeFile(statusPath());
      if (text.ends_with('\n')) return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "no status";
  }

  // The finished run: every line done, the report label centred on row 15.
  static Grid finishedPicture() {
    Grid finished = pictures::startup();
    const Colour blue{1, 7};
    const Colour red{4, 7};
    const Colour black{0, 7};
    for (int row : {11, 13, 15}) {
      pictures::text(finished, row, 65, "(", blue);
      pictures::text(finished, row, 66, "*", red);
      pictures::text(finished, row, 67, ")", blue);
    }
    pictures::text(finished, 11, 28, "Reading QUILLBAY.DAT", blue);
    pictures::text(finished, 13, 28, "Reading ACTIVITY.LOG", blue);
    pictures::paint(finished, 15, 12, 29, ' ', black);
    pictures::text(finished, 15, 30, "Writing TODAY.BBS", black);
    return finished;
  }

  ScratchDir scratch;
  bool started = false;
};

TEST_F(TerminalTest, HoldAndFarewellShowTheExpectedCells) {
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(startRun(""));
  const std::string hold = waitFor(finishedPicture(), start + std::chrono::milliseconds(2800));
  EXPECT_EQ(hold, "") << "during the three-second hold";

  Grid farewell = pictures::startup();
  pictures::box(farewell, 15, 4);
  pictures::text(farewell, 13, 26, "Thank You For Using QUILLBAY", Colour{14, 4});
  const std::string box = waitFor(farewell, start + std::chrono::milliseconds(4800));
  EXPECT_EQ(box, "") << "during the farewell";
  // The program started after `start`: its holds put the box no earlier than 3 s
  // and the end no earlier than 5 s after it.
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(3));

  EXPECT_EQ(waitForStatus(start + std::chrono::seconds(10)), "0\n");
  EXPECT_GE(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(fs::exists(scratch.path() / "TODAY.BBS"));
  EXPECT_TRUE(shellScreenIsBack());
}

TEST_F(TerminalTest, CtrlCDuringTheHoldEndsWithStatus130TheCursorShownAndTheShellScreenBack) {
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(startRun("trap : INT; "));  // the shell around it lives on to tell the status
  ASSERT_EQ(waitFor(finishedPicture(), start + std::chrono::milliseconds(2800)), "");
  ASSERT_EQ(tmux({"send-keys", "-t", "quillbay", "C-c"}).status, 0);
  EXPECT_EQ(waitForStatus(start + std::chrono::seconds(5)), "130\n");
  const ProgramRun cursor = tmux({"display-message", "-p", "-t", "quillbay", "#{cursor_flag}"});
  EXPECT_EQ(cursor.out, "1\n");
  EXPECT_TRUE(fs::exists(scratch.path() / "TODAY.BBS"));
  EXPECT_TRUE(shellScreenIsBack());
}

TEST_F(TerminalTest, CtrlZDuringTheHoldGivesTheSettingsBackAndAKeyAfterFgEndsTheRun) {
  // A shell with job control records the terminal's settings before the run,
  // while it is stopped and after it.
  const std::string dir = scratch.path().string();
  const std::string command = "set -m; stty -g > '" + dir + "/before'; '" +
                              std::string(QUILLBAY_BINARY) + "'; echo $? > '" + statusPath() +
                              "'; stty -g > '" + dir + "/stopped'; fg; echo $? > '" + dir +
                              "/continued'; stty -g > '" + dir + "/after'; sleep 3";
  // The whole line that the shell wrote to the file, once it is there.
  const auto written = [&](const char* name, Clock::time_point deadline) {
    std::string text;
    while (!text.ends_with('\n') && Clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      text = readWholeFile(scratch.path() / name);
    }
    return text;
  };
  const Clock::time_point start = Clock::now();
  started =
      tmux({"new-session", "-d", "-s", "quillbay", "-x", "80", "-y", "25", command}).status == 0;
  ASSERT_TRUE(started);
  ASSERT_EQ(waitFor(finishedPicture(), start + std::chrono::milliseconds(2500)), "");
  ASSERT_EQ(tmux({"send-keys", "-t", "quillbay", "C-z"}).status, 0);
  EXPECT_EQ(waitForStatus(Clock::now() + std::chrono::seconds(2)), "148\n");
  const std::string before = readWholeFile(scratch.path() / "before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(written("stopped", Clock::now() + std::chrono::seconds(2)), before);

  // Continued by fg: drawn again, and a key still ends the holds at once.
  ASSERT_EQ(waitFor(finishedPicture(), Clock::now() + std::chrono::seconds(2)), "");
  const Clock::time_point typed = Clock::now();
  ASSERT_EQ(tmux({"send-keys", "-t", "quillbay", "q"}).status, 0);
  EXPECT_EQ(written("continued", typed + std::chrono::seconds(3)), "0\n");
  EXPECT_LT(Clock::now() - typed, std::chrono::milliseconds(500));
  EXPECT_EQ(written("after", Clock::now() + std::chrono::seconds(2)), before);
}

TEST_F(TerminalTest, WhileAReadWaitsThePaneShowsItsProgressLine) {
  // Every read of the two files is held back 0.8 s by strace, as a slow or
  // network drive holds it.
  if (!straceMayTrace()) {
    GTEST_SKIP() << "strace is not installed or may not trace here";
  }
  const std::string board = fs::canonical(scratch.path()).string();
  const std::string wrapper =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=read "
      "-e inject=read:delay_enter=800000 -P '" +
      board + "/QUILLBAY.DAT' -P '" + board + "/ACTIVITY.LOG' ";
  const Clock::time_point start = Clock::now();
  ASSERT_TRUE(startRun("trap : INT; ", wrapper));

  const Colour blue{1, 7};
  const Colour red{4, 7};
  const auto spinner = [&](Grid& grid, int row, const char* face) {
    pictures::text(grid, row, 65, "(", blue);
    pictures::text(grid, row, 66, face, red);
    pictures::text(grid, row, 67, ")", blue);
  };
  // Reading the first line of QUILLBAY.DAT: shown with one tick, then a tick
  // before the read.
  Grid config = pictures::startup();
  pictures::text(config, 11, 28, "Reading QUILLBAY.DAT", blue);
  spinner(config, 11, "\\");
  EXPECT_EQ(waitFor(config, start + std::chrono::seconds(8)), "") << "while QUILLBAY.DAT is read";

  // Reading the log: the configuration done, the report shown with the four
  // ticks of its header, the log shown with its one tick.
  Grid scan = pictures::startup();
  pictures::text(scan, 11, 28, "Reading QUILLBAY.DAT", blue);
  spinner(scan, 11, "*");
  pictures::paint(scan, 15, 12, 29, ' ', Colour{0, 7});
  pictures::text(scan, 15, 30, "Writing TODAY.BBS", Colour{0, 7});
  spinner(scan, 15, "-");
  pictures::text(scan, 13, 28, "Reading ACTIVITY.LOG", blue);
  spinner(scan, 13, "-");
  EXPECT_EQ(waitFor(scan, Clock::now() + std::chrono::seconds(8)), "") << "while the log is read";

  ASSERT_EQ(tmux({"send-keys", "-t", "quillbay", "C-c"}).status, 0);
  EXPECT_EQ(waitForStatus(Clock::now() + std::chrono::seconds(8)), "130\n");
}

}  // namespace
}  // namespace quillbay
