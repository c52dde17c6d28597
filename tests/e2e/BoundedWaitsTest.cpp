// Runs whose files keep them waiting, made so by a library preloaded into the
// program: a read of a log or a write of QUILLBAY.ERR that never returns ends
// on any stop signal at once, and a log that grows while it is read is read up
// to the length it had when it was opened.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace quillbay {
namespace {

namespace fs = std::filesystem;

const std::string kCrLf = "\r\n";
const std::string kEarlier = "an earlier report" + kCrLf;

std::string download(const std::string& name) { return "      * File [" + name + "] sent" + kCrLf; }

// The program with the file at path made slow or growing by the preloaded
// library (see tests/e2e/shim/SlowCalls.cpp).
std::vector<std::string> withSlowFile(const fs::path& path, const std::string& call,
                                      std::vector<std::string> more = {}) {
  std::vector<std::string> argv{"env", "LD_PRELOAD=" QUILLBAY_SLOW_CALLS,
                                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0",
                                "QUILLBAY_SLOW_FILE=" + path.string(),
                                "QUILLBAY_SLOW_CALL=" + call};
  argv.insert(argv.end(), more.begin(), more.end());
  argv.push_back(QUILLBAY_BINARY);
  return argv;
}

class BoundedWaitsTest : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const { return readWholeFile(path(name)); }
  fs::path path(const std::string& name) const { return board.path() / name; }

  ScratchDir board;
};

TEST_F(BoundedWaitsTest, AStopEndsAReadOrWriteThatNeverReturns) {
  struct Case {
    const char* what;
    const char* config;  // null: no QUILLBAY.DAT, so the run records its failure
    const char* file;
    const char* call;
    int signal;
  } cases[] = {
      {"a read of the first log", "DAILYDL\r\n001\r\n", "ACTIVITY.001", "read", SIGTERM},
      {"a read of a later log", "DAILYDL\r\n002,001\r\n", "ACTIVITY.001", "read", SIGINT},
      {"a write of QUILLBAY.ERR", nullptr, "QUILLBAY.ERR", "write", SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : namesIn(board.path())) fs::remove(path(name));
    if (c.config != nullptr) put("QUILLBAY.DAT", c.config);
    put("ACTIVITY.001", download("ONE.ZIP"));
    put("ACTIVITY.002", download("TWO.ZIP"));
    put("DAILYDL.BBS", kEarlier);
    put("QUILLBAY.ERR", "older record" + kCrLf);
    const auto names = namesIn(board.path());

    const ProgramRun::Signalled run = ProgramRun::signalled(
        withSlowFile(path(c.file), c.call), board.path(), std::chrono::milliseconds(300), c.signal);
    EXPECT_TRUE(run.aliveAtSignal) << "the run waits";
    EXPECT_EQ(run.status, 128 + c.signal);
    EXPECT_LT(run.afterSignal, std::chrono::milliseconds(500)) << "a stop ends the wait at once";
    EXPECT_EQ(get("DAILYDL.BBS"), kEarlier);
    EXPECT_EQ(get("QUILLBAY.ERR"), "older record" + kCrLf);
    EXPECT_EQ(namesIn(board.path()), names) << "no temporary is left";
  }
}

// The preloaded library makes the log grow by a mebibyte of downloads before
// each read, as a writer that never stops would.
TEST_F(BoundedWaitsTest, ALogGrownWhileItIsReadIsReadToItsLengthAtTheOpen) {
  put("QUILLBAY.DAT", "DAILYDL" + kCrLf + "001" + kCrLf);
  put("ACTIVITY.001", download("ONE.ZIP") + download("TWO.ZIP"));
  const std::vector<std::string> growing =
      withSlowFile(path("ACTIVITY.001"), "grow",
                   {"QUILLBAY_GROW_LINE=" + download("GROWN.ZIP"), "QUILLBAY_GROW_BYTES=1048576"});
  std::vector<std::string> incremental = growing;
  incremental.push_back("--incremental");

  const ProgramRun first = ProgramRun::of(incremental, board.path());
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(get("DAILYDL.BBS").find("ONE.ZIP       TWO.ZIP"), std::string::npos);
  EXPECT_EQ(get("DAILYDL.BBS").find("GROWN.ZIP"), std::string::npos);
  EXPECT_GT(fs::file_size(path("ACTIVITY.001")), 1u << 20) << "the log grew while it was read";

  // What grew is the next incremental run's, once.
  const ProgramRun next = ProgramRun::of({QUILLBAY_BINARY, "--incremental"}, board.path());
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(get("DAILYDL.BBS").find("ONE.ZIP"), std::string::npos);
  EXPECT_NE(get("DAILYDL.BBS").find("GROWN.ZIP"), std::string::npos);
}

}  // namespace
}  // namespace quillbay
