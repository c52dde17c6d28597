// The real program on small boards in scratch directories: one finished run and
// one run per error route, checking the exit status and the files left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ProgramRun.h"
#include "RunFiles.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF and bare LF endings of the test data exactly as given. The temporary
// stream closes at the end of the statement, so the bytes are in the file before a program is
// started.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Blocks until the program ends. Its captured output lies in a scratch directory of its own, so it
// never adds to the entries of the board.
ProgramRun runIn(const fs::path& board) { return ProgramRun::of({QUILLBAY_BINARY}, board); }

TEST(RouteTest, ExampleBoardFinishesWithTheWholeReport) {
  ScratchDir board;
  for (const char* name : {"QUILLBAY.DAT", "activity.001", "ACTIVITY.002", "ACTIVITY.003"})
    fs::copy_file(fs::path(QUILLBAY_SOURCE_DIR) / "examples" / name, board.path() / name);

  ProgramRun run = runIn(board.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "") << "nothing is written when standard output is not a terminal";
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists(board.path() / "QUILLBAY.ERR"));
  std::string report = readWholeFile(board.path() / "DAILYDL.BBS");
  // The first four names are padded to 14 characters, the fifth not at all: GAMES.ZIP is 9
  // characters and 5 spaces.
  EXPECT_NE(report.find("GAMES.ZIP     NEWS1226.TXT  PKZ204G.EXE   DOOMWAD.ZIP   QMODEM.ZIP\r\n"),
            std::string::npos);
  // A short last row keeps the padding: 3 spaces fill up BBSLIST.TXT (11 + 3 = 14) and 2 * 14
  // stand for the empty third and fourth columns, 31 in all.
  EXPECT_NE(report.find("VGADRV.ZIP    BBSLIST.TXT" + std::string(31, ' ') + "\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("@0C@ 12 @0B@files have been downloaded as of "), std::string::npos);
  EXPECT_EQ(report.substr(report.size() - 9), "@PAUSE@\r\n");
}

TEST(RouteTest, EachRouteAppendsItsLinesAndExitsWithOne) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no QUILLBAY.DAT
    const char* message;
  } cases[] = {
      {"no configuration", nullptr, "QUILLBAY.DAT not found"},
      {"first line begins with 0", "0\r\n001\r\n", "QUILLBAY.DAT is missing [path][filename]"},
      {"Unix line ends", "DAILYDL\n001\n", "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"first log missing", "dailydl\r\nnone\r\n",
       "QUILLBAY.DAT is missing ACTIVITY log extension(s)"},
      {"second log missing", "DAILYDL\r\n001,MIA\r\n", "QUILLBAY could not find ACTIVITY.MIA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new board for each case, so QUILLBAY.ERR starts out absent and holds this run's record
    // alone.
    ScratchDir board;
    if (c.config) writeFile(board.path() / "QUILLBAY.DAT", c.config);
    // The last case needs this log: 001 has to be found, despite its lower-case name, for the
    // missing MIA to be the one reported.
    writeFile(board.path() / "activity.001", "      * File [ONE.ZIP] sent\r\n");
    // An older report in lower case: the report name is found case-insensitively.
    writeFile(board.path() / "dailydl.bbs", "older report");

    ProgramRun run = runIn(board.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "");
    // The cause is the last line; a Unix QUILLBAY.DAT gets a warning before it.
    const std::size_t last = run.err.rfind('\n', run.err.size() - 2);
    // The search for the line end before the cause starts at size - 2 to skip the final one. For
    // "warn\ncause\n" (11 bytes) it finds 4, so the cause begins at 5; with a single line it finds
    // nothing and the cause begins at 0.
    EXPECT_EQ(run.err.find("quillbay: cannot "), last == std::string::npos ? 0 : last + 1)
        << run.err;
    EXPECT_TRUE(
        run.err.ends_with(" (recorded in QUILLBAY.ERR as \"" + std::string(c.message) + "\")\n"))
        << run.err;
    std::string errors = readWholeFile(board.path() / "QUILLBAY.ERR");
    EXPECT_TRUE(isRecord(errors, c.message)) << errors;
    // Only a finished report replaces the earlier one.
    EXPECT_EQ(readWholeFile(board.path() / "dailydl.bbs"), "older report");
    // Three entries are the log, the old report and QUILLBAY.ERR; QUILLBAY.DAT makes four. A
    // leftover temporary file or a second report under an upper-case name would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(board.path()), fs::directory_iterator()),
              c.config ? 4 : 3)
        << "QUILLBAY.ERR and nothing else is new";
  }
}

TEST(RouteTest, ErrorLogThatCannotBeWrittenExitsWithTwo) {
  ScratchDir board;
  // A directory under this name cannot be opened for writing even by root, which file permissions
  // would not ensure. With no QUILLBAY.DAT on the board, the run has an error to record.
  fs::create_directory(board.path() / "QUILLBAY.ERR");
  ProgramRun run = runIn(board.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.find("quillbay: "), 0u) << run.err;
  // The first line end is also the last byte, so there is exactly one line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  EXPECT_TRUE(fs::is_directory(board.path() / "QUILLBAY.ERR"));
}

}  // namespace
}  // namespace quillbay
