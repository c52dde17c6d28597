// The real program against hostile boards in scratch directories: huge lines,
// binary garbage and NUL floods, names with control bytes and escape sequences,
// climbs above the root, missing drives and directories, and files that are not
// files. Each run must end through its route (or finish), leave exactly the
// files the rules say, and write nothing to a standard output that is not a
// terminal.
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>

#include "ProgramRun.h"
#include "RunFiles.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";
const std::string kErr = "QUILLBAY.ERR";
const std::string kNoExtensions = "QUILLBAY.DAT is missing ACTIVITY log extension(s)";

class HostileInputTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(board.path() / name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const { return readWholeFile(board.path() / name); }

  ProgramRun run() {
    ProgramRun result = ProgramRun::of({QUILLBAY_BINARY}, board.path());
    EXPECT_EQ(result.out, "") << "standard output is not a terminal";
    return result;
  }

  // The names in the board directory.
  std::set<std::string> left() const { return namesIn(board.path()); }

  // A run that must end through a route: status 1, the two lines in
  // QUILLBAY.ERR, and one line on standard error with the cause and the message
  // (its control bytes escaped, so no raw control byte at all).
  void expectRoute(const ProgramRun& result, const std::string& message) {
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(result.err.find("quillbay: cannot "), 0u) << result.err;
    EXPECT_EQ(result.err.find(" (recorded in QUILLBAY.ERR as \""), result.err.rfind(" (recorded"))
        << result.err;
    EXPECT_TRUE(result.err.ends_with("\")\n")) << result.err;
    for (std::size_t i = 0; i + 1 < result.err.size(); ++i) {
      const auto byte = static_cast<unsigned char>(result.err[i]);
      EXPECT_TRUE(byte >= 32 && byte <= 126) << "byte " << int(byte) << " in " << result.err;
    }
    std::string errors = get(kErr);
    EXPECT_TRUE(isRecord(errors, message)) << errors;
  }

  ScratchDir board;
};

long peakChildrenKiB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss;
}

TEST_F(HostileInputTest, LogOfOneHundredMebibyteLineEndsThroughItsRouteInBoundedMemory) {
  // A small routed run first: the same program's own footprint.
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  ASSERT_EQ(run().status, 1);
  const long baseline = peakChildrenKiB();
  fs::remove(board.path() / kErr);

  {
    std::ofstream log(board.path() / "ACTIVITY.001", std::ios::binary);
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 100; ++i) log << chunk;
  }
  ProgramRun result = run();
  expectRoute(result, "QUILLBAY could not find ACTIVITY.001");
  const long peak = peakChildrenKiB();
  RecordProperty("peak_kib", std::to_string(peak));
  RecordProperty("baseline_kib", std::to_string(baseline));
  EXPECT_LT(peak - baseline, 16 * 1024) << "peak " << peak << " KiB, baseline " << baseline;
  EXPECT_EQ(fs::file_size(board.path() / "ACTIVITY.001"), 100u << 20);
  // The run failed, so no report takes the place of the missing one.
  EXPECT_EQ(left(), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", kErr}));
}

TEST_F(HostileInputTest, GarbageAndNulFloodLogsAreScannedToTheirEnd) {
  // Random bytes (no Ctrl-Z, which would end the data) with three download
  // lines planted among them; a mebibyte of NUL bytes, which reads as one empty
  // line; and a log that holds a NUL-padded entry.
  std::mt19937 random(1994);
  std::string garbage;
  const char* names[] = {"GAMES.ZIP", "TETRIS.ZIP", "LAST.ZIP"};
  for (const char* name : names) {
    for (int i = 0; i < 200000; ++i) {
      char byte = static_cast<char>(random() % 256);
      garbage += byte == 26 ? 'z' : byte;
    }
    garbage += "." + kCrLf + "      * File [" + name + "] downloaded" + kCrLf;
  }
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002,003" + kCrLf);
  put("ACTIVITY.001", garbage);
  put("ACTIVITY.002", std::string(1 << 20, '\0'));
  const char padded[] = "\0\0  \0    * File [\0NUL.ZIP]\0\r\n";
  put("ACTIVITY.003", std::string(padded, sizeof padded - 1));

  ProgramRun result = run();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  std::string report = get("DAILYDL.BBS");
  std::string row = "GAMES.ZIP     TETRIS.ZIP    LAST.ZIP      NUL.ZIP       " + kCrLf;
  EXPECT_NE(report.find(row), std::string::npos) << report;
  EXPECT_NE(report.find("@0C@ 4 @0B@files have been downloaded as of "), std::string::npos);
  EXPECT_EQ(get("ACTIVITY.001"), garbage);
  EXPECT_EQ(left(), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "ACTIVITY.002",
                                           "ACTIVITY.003", "DAILYDL.BBS"}));
}

TEST_F(HostileInputTest, HostileConfigurationsTakeTheirRoutesAndCreateNothing) {
  std::string climb;
  for (int i = 0; i < 40; ++i) climb += "..\\";
  std::string garbage;
  for (int i = 1; i < 256; ++i)
    if (i != '\r' && i != '\n' && i != 26) garbage += static_cast<char>(i);
  struct Case {
    const char* name;
    std::string config;
    std::string message;
  } cases[] = {
      {"first line of a mebibyte", std::string(1 << 20, 'A') + kCrLf + "001" + kCrLf,
       "QUILLBAY.DAT is missing [path][filename]"},
      {"a mebibyte of NUL bytes", std::string(1 << 20, '\0'), kNoExtensions},
      {"report base of every byte", garbage + kCrLf + "001" + kCrLf, kNoExtensions},
      {"report base above the root", climb + "DAILYDL" + kCrLf + "001" + kCrLf, kNoExtensions},
      {"report directory missing", "C:\\NO\\SUCH\\DIR\\DAILYDL" + kCrLf + "001" + kCrLf,
       kNoExtensions},
      {"drive D: with a path", "D:\\BBS\\DAILYDL" + kCrLf + "001" + kCrLf, kNoExtensions},
      {"drive D: relative", "d:DAILYDL" + kCrLf + "001" + kCrLf, kNoExtensions},
      {"first extension an escape sequence", "DAILYDL" + kCrLf + "\x1b[2J\x1b]0;X\x07" + kCrLf,
       kNoExtensions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(board.path());
    fs::create_directory(board.path());
    put("QUILLBAY.DAT", c.config);
    put("ACTIVITY.001", "      * File [ONE.ZIP] downloaded" + kCrLf);
    const std::set<std::string> before = left();

    expectRoute(run(), c.message);
    std::set<std::string> after = before;
    after.insert(kErr);
    EXPECT_EQ(left(), after) << "no other file, no directory";
    EXPECT_EQ(get("QUILLBAY.DAT"), c.config);
  }
  EXPECT_FALSE(fs::exists("/DAILYDL.BBS"));
}

TEST_F(HostileInputTest, LogNamesThatCannotBeOpenedTakeTheLogScanRoute) {
  // A later slot whose name the rules refuse (control bytes, an escape
  // sequence), climbs above the root, or reaches a device or a FIFO: the open
  // fails at once (no endless read of /dev/zero, no wait on the FIFO) and the
  // message names the extension as it was read.
  std::string toRoot;
  // One ".." takes off ACTIVITY, one more each part of the current directory.
  const fs::path here = fs::canonical(board.path());
  for (auto part = here.begin(); part != here.end(); ++part) toRoot += "\\..";
  std::string climb;
  for (int i = 0; i < 40; ++i) climb += "\\..";
  const std::string cases[] = {
      "\x1b[2J\x1b]0;X\x07",
      "0\x01\x02",
      "\x9b"
      "6n",
      climb + "\\ETC\\PASSWD",
      toRoot + "\\DEV\\ZERO",
      "FIF",
  };
  ASSERT_EQ(::mkfifo((board.path() / "ACTIVITY.FIF").c_str(), 0600), 0);
  for (const std::string& extension : cases) {
    SCOPED_TRACE(extension);
    fs::remove(board.path() / kErr);
    fs::remove(board.path() / "DAILYDL.BBS");
    put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf + "\"" + extension + "\"" + kCrLf);
    put("ACTIVITY.001", "      * File [ONE.ZIP] downloaded" + kCrLf);

    expectRoute(run(), "QUILLBAY could not find ACTIVITY." + extension);
    EXPECT_EQ(left(),
              (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "ACTIVITY.FIF", kErr}));
  }
}

TEST_F(HostileInputTest, ReportNameThatIsADirectoryTakesTheRoute) {
  // Root may write anywhere, so the report cannot be refused by permissions:
  // its name is a directory instead, with a file inside that must survive.
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put("ACTIVITY.001", "      * File [ONE.ZIP] downloaded" + kCrLf);
  fs::create_directory(board.path() / "dailydl.bbs");
  put("dailydl.bbs/KEEP", "keep");

  expectRoute(run(), kNoExtensions);
  EXPECT_TRUE(fs::is_directory(board.path() / "dailydl.bbs"));
  EXPECT_EQ(get("dailydl.bbs/KEEP"), "keep");
  EXPECT_EQ(left(), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", "dailydl.bbs", kErr}));
}

TEST_F(HostileInputTest, ErrorLogThatIsADirectoryEndsWithTwoAndLeavesNoReport) {
  // The route cannot write its lines: one line on standard error, status 2, and
  // no report.
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001,002" + kCrLf);
  put("ACTIVITY.001", "");
  fs::create_directory(board.path() / kErr);

  ProgramRun result = run();
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err.find("quillbay: "), 0u) << result.err;
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  EXPECT_TRUE(fs::is_directory(board.path() / kErr));
  EXPECT_TRUE(fs::is_empty(board.path() / kErr));
  EXPECT_EQ(left(), (std::set<std::string>{"QUILLBAY.DAT", "ACTIVITY.001", kErr}));
}

}  // namespace
}  // namespace quillbay
