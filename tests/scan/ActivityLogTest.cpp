#include "scan/ActivityLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "../report/ReportRig.h"
#include "LogLines.h"
#include "host/Failure.h"
#include "testing/FaultyFileSystem.h"

namespace quillbay {
namespace {

// The log line of the screen, with every tick it is given counted, those
// handed over in a batch included.
class CountedLine final : public Progress {
 public:
  explicit CountedLine(ProgressLine& line) : line_(line) {}
  void show(std::string_view name) override {
    ++ticks;
    line_.show(name);
  }
  void tick() override {
    ++ticks;
    line_.tick();
  }
  void advance(std::uint64_t units) override {
    ticks += units;
    line_.advance(units);
  }
  void markDone() override { line_.markDone(); }

  std::uint64_t ticks = 0;

 private:
  ProgressLine& line_;
};

// The spinner's face after n ticks.
char face(std::uint64_t n) { return "-\\|/"[(n - 1) % 4]; }

class ActivityLogTest : public ::testing::Test, protected ReportRig {
 protected:
  ActivityLogTest() { report.open(reportBase); }

  // Opens, scans and closes ACTIVITY.<extension> as the run does for one slot.
  void scanLog(const std::string& extension) {
    log.open(extension);
    log.scan();
    total += log.counts().downloads;
    log.close();
  }

  std::vector<std::string> waitingNames() const {
    std::vector<std::string> names;
    for (const std::string& name : report.nameRow())
      if (!name.empty()) names.push_back(name);
    return names;
  }

  int logTicks() const { return static_cast<int>(counted.ticks); }
  unsigned char logMark() const { return screen.cell(13, 66).glyph; }
  int reads() const {
    const auto& record = files.record();
    return static_cast<int>(
        std::count_if(record.begin(), record.end(),
                      [](const std::string& line) { return line.rfind("read ", 0) == 0; }));
  }

  ProgressLine logLine{screen, ProgressLine::Kind::Log};
  CountedLine counted{logLine};
  ActivityLog log{files, stop, counted, report};
  std::uint64_t total = 0;
};

TEST_F(ActivityLogTest, EveryLineIsExaminedWhateverTheLogEndsWith) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
    int lines;
  } cases[] = {
      {"three lines, the last a download",
       kOther + kCrLf + kOther + kCrLf + download("LAST.ZIP") + kCrLf,
       {"LAST.ZIP"},
       3},
      {"a last line without a line end", kOther + kCrLf + download("LAST.ZIP"), {"LAST.ZIP"}, 2},
      {"a trailing empty line",
       kOther + kCrLf + download("LAST.ZIP") + kCrLf + kCrLf,
       {"LAST.ZIP"},
       3},
      {"CR LF and a Ctrl-Z", download("A.ZIP") + kCrLf + "\x1a", {"A.ZIP"}, 1},
      {"a Ctrl-Z right after the entry",
       download("A.ZIP") + "\x1a" + download("B.ZIP"),
       {"A.ZIP"},
       1},
      {"zero bytes", "", {}, 0},
      {"a Ctrl-Z as first byte", "\x1a" + download("A.ZIP") + kCrLf, {}, 0},
      {"only CR LF", kCrLf, {}, 1},
      {"uploads and other lines are not counted",
       upload("UP.ZIP") + kCrLf + kOther + kCrLf + download("DOWN.ZIP") + kCrLf + upload("UP2.ZIP"),
       {"DOWN.ZIP"},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.close();  // a fresh report: no names waiting
    report.open(reportBase);
    total = 0;
    const int ticksBefore = logTicks();
    files.setFile("ACTIVITY.001", c.bytes);

    scanLog("001");

    EXPECT_EQ(waitingNames(), c.names);
    EXPECT_EQ(total, c.names.size());
    EXPECT_EQ(logTicks() - ticksBefore, c.lines + 1);
    EXPECT_EQ(logMark(), '*');
  }
  EXPECT_EQ(files.openFiles(), 1);  // only the report
}

TEST_F(ActivityLogTest, NamesCarryAcrossLogsIntoOneRow) {
  files.setFile("ACTIVITY.001", download("ONE.ZIP") + kCrLf + download("TWO.ZIP") + kCrLf +
                                    download("THREE.ZIP") + kCrLf);
  files.setFile("ACTIVITY.002",
                kOther + kCrLf + download("FOUR.ZIP") + kCrLf + download("FIVE.ZIP"));
  scanLog("001");
  EXPECT_EQ(waitingNames(), (std::vector<std::string>{"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"}));
  scanLog("002");
  EXPECT_EQ(total, 5u);
  EXPECT_TRUE(waitingNames().empty());
  report.file().commit();
  const std::string row = "ONE.ZIP" + std::string(7, ' ') + "TWO.ZIP" + std::string(7, ' ') +
                          "THREE.ZIP" + std::string(5, ' ') + "FOUR.ZIP" + std::string(6, ' ') +
                          "FIVE.ZIP" + kCrLf;
  const std::string& written = files.file("DAILYDL.BBS");
  ASSERT_GE(written.size(), row.size());
  EXPECT_EQ(written.substr(written.size() - row.size()), row);
}

TEST_F(ActivityLogTest, TheSameLogScannedTwiceCountsItsEntriesTwice) {
  files.setFile("ACTIVITY.001", download("GAMES.ZIP") + kCrLf + kOther + kCrLf);
  scanLog("001");
  scanLog("001");
  EXPECT_EQ(waitingNames(), (std::vector<std::string>{"GAMES.ZIP", "GAMES.ZIP"}));
  EXPECT_EQ(total, 2u);
  const auto& record = files.record();
  EXPECT_EQ(std::count_if(record.begin(), record.end(),
                          [](const std::string& line) {
                            return line.rfind("openRead ", 0) == 0 &&
                                   line.ends_with("\\ACTIVITY.001");
                          }),
            2);
}

TEST_F(ActivityLogTest, ExtensionIsJoinedAsStored) {
  // The name rules keep three characters of the extension; the status line shows it whole.
  files.setFile("ACTIVITY.001", download("A.ZIP") + kCrLf);
  scanLog("0012");
  EXPECT_EQ(total, 1u);
  std::string label;
  for (int column = 28; column < 28 + 21; ++column)
    label += static_cast<char>(screen.cell(13, column).glyph);
  EXPECT_EQ(label, "Reading ACTIVITY.0012");
}

TEST_F(ActivityLogTest, FailuresAreRaised) {
  EXPECT_THROW(log.open("002"), Failure);
  EXPECT_FALSE(log.isOpen());

  // A line of 32,767 bytes is too long, even after counted entries.
  files.setFile("ACTIVITY.001", download("A.ZIP") + kCrLf + std::string(32767, 'x') + kCrLf);
  log.open("001");
  EXPECT_THROW(log.scan(), Failure);
  EXPECT_EQ(log.counts().downloads, 1u);
  log.close();
  EXPECT_EQ(files.openFiles(), 1);
}

TEST_F(ActivityLogTest, ALongLogIsReadInBlocksWithOneTickPerLine) {
  std::string bytes;
  constexpr int kLines = 10000;
  for (int i = 0; i < kLines; ++i)
    bytes += (i % 100 == 99 ? download("GAMES.ZIP") : kOther) + kCrLf;
  files.setFile("ACTIVITY.001", bytes);
  const int readsBefore = reads();
  scanLog("001");
  EXPECT_EQ(logTicks(), kLines + 1);
  EXPECT_EQ(total, static_cast<std::uint64_t>(kLines / 100));
  // The reader takes whole blocks: no read per line.
  EXPECT_LE(reads() - readsBefore, static_cast<int>(bytes.size() / 512) + 2);
}

// The ticks of a log's lines reach the screen in batches, yet whenever someone
// could look (before each read of the log, when a name goes to the report, at
// the end) the spinner shows what a tick per line would: one tick for the show
// and one for each line examined so far.
TEST_F(ActivityLogTest, TheSpinnerShowsATickPerLineWheneverTheRunCouldBeSeen) {
  // Lines of 67 bytes, so that blocks end inside lines and inside line ends.
  const auto padded = [](const std::string& text) {
    return text + std::string(65 - text.size(), 'x') + kCrLf;
  };
  const std::string other = padded(kOther);
  const std::string entry = padded(download("GAME.ZIP"));
  constexpr std::uint64_t kLines = 5000;  // over five blocks of the reader
  std::string bytes;
  for (std::uint64_t i = 1; i <= kLines; ++i) bytes += i % 7 == 0 ? entry : other;

  // A line lies whole in a block of the reader when its CR and the LF after it
  // do, so before the read of the block at byte b the lines examined are those
  // ending at or before b.
  std::vector<std::string> seen;
  std::vector<std::string> expected;
  FaultyFileSystem watched(files);
  std::uint64_t readFrom = 0;
  watched.beforeEach([&](const FaultyFileSystem::Operation& operation) {
    if (operation.kind != FaultyFileSystem::Kind::Read) return;
    seen.push_back("read at " + std::to_string(readFrom) + ": " +
                   static_cast<char>(screen.cell(13, 66).glyph));
    const std::uint64_t lines = std::min(kLines, readFrom / other.size());
    expected.push_back("read at " + std::to_string(readFrom) + ": " + face(1 + lines));
    readFrom = std::min<std::uint64_t>(readFrom + TextReader::kBlock, bytes.size());
  });
  struct WatchedSink final : DownloadSink {
    WatchedSink(Screen& s, std::vector<std::string>& v) : screen(s), seen(v) {}
    void addName(std::string_view) override {
      seen.push_back(std::string("name: ") + static_cast<char>(screen.cell(13, 66).glyph));
    }
    Screen& screen;
    std::vector<std::string>& seen;
  } sink(screen, seen);
  files.setFile("ACTIVITY.001", bytes);
  ActivityLog watchedLog(watched, stop, counted, sink);
  watchedLog.open("001");
  watchedLog.scan();
  // The names come between the reads, in the order of the lines.
  std::vector<std::string> names;
  for (std::uint64_t i = 7; i <= kLines; i += 7)
    names.push_back(std::string("name: ") + face(1 + i));
  std::vector<std::string> merged;
  std::size_t next = 0;
  for (std::size_t r = 0; r < expected.size(); ++r) {
    const std::uint64_t from = std::min<std::uint64_t>(r * TextReader::kBlock, bytes.size());
    while (next < names.size() && (7 * (next + 1)) * other.size() <= from)
      merged.push_back(names[next++]);
    merged.push_back(expected[r]);
  }
  while (next < names.size()) merged.push_back(names[next++]);
  EXPECT_EQ(seen, merged);
  EXPECT_EQ(counted.ticks, kLines + 1);
  EXPECT_EQ(watchedLog.counts().lines, kLines);
  watchedLog.close();
}

TEST_F(ActivityLogTest, APartOfTheLogIsReadAndCountedByKind) {
  const std::string a = download("A.ZIP") + kCrLf;         // 46 bytes
  const std::string up = upload("UP.ZIP") + kCrLf;         // 42 bytes
  const std::string near = "      * File [AB] x" + kCrLf;  // 21 bytes, other lines 37
  ASSERT_EQ(a.size(), 46u);
  ASSERT_EQ(up.size(), 42u);
  const std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* what;
    std::string bytes;
    ActivityLog::Part part;
    std::vector<std::string> names;
    ActivityLog::Counts counts;  // bytes, from, to, lines, downloads, uploads, near misses
  } cases[] = {
      {"the whole log, by kind",
       a + up + near + kOther + kCrLf,
       {0, kAll, false},
       {"A.ZIP"},
       {146, 0, 146, 4, 1, 1, 1}},
      {"from a line start", a + up + a, {46, kAll, false}, {"A.ZIP"}, {134, 46, 134, 2, 1, 1, 0}},
      {"up to a limit", a + up + a, {0, 88, false}, {"A.ZIP"}, {134, 0, 88, 2, 1, 1, 0}},
      {"an unended last line is examined when not held",
       a + download("B.ZIP"),
       {0, kAll, false},
       {"A.ZIP", "B.ZIP"},
       {90, 0, 90, 2, 2, 0, 0}},
      {"an unended last line held back",
       a + download("B.ZIP"),
       {0, kAll, true},
       {"A.ZIP"},
       {90, 0, 46, 1, 1, 0, 0}},
      {"a last line ended by a CR alone is complete",
       a + download("B.ZIP") + "\r",
       {0, kAll, true},
       {"A.ZIP", "B.ZIP"},
       {91, 0, 91, 2, 2, 0, 0}},
      {"a last line ended by a Ctrl-Z is complete",
       a + download("B.ZIP") + "\x1a" + a,
       {0, kAll, true},
       {"A.ZIP", "B.ZIP"},
       {137, 0, 90, 2, 2, 0, 0}},
      {"the LF of a CR at the start belongs to that line end",
       a + up,
       {45, kAll, true},
       {},
       {88, 45, 88, 1, 0, 1, 0}},
      {"nothing new", a, {46, kAll, true}, {}, {46, 46, 46, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    report.close();
    report.open(reportBase);
    files.setFile("ACTIVITY.001", c.bytes);
    log.open("001");
    log.startAt(c.part);
    log.scan();
    log.close();
    EXPECT_EQ(waitingNames(), c.names);
    const ActivityLog::Counts& got = log.counts();
    EXPECT_EQ(
        (std::vector<std::uint64_t>{got.bytes, got.from, got.to, got.lines, got.downloads,
                                    got.uploads, got.nearMisses}),
        (std::vector<std::uint64_t>{c.counts.bytes, c.counts.from, c.counts.to, c.counts.lines,
                                    c.counts.downloads, c.counts.uploads, c.counts.nearMisses}));
  }
}

}  // namespace
}  // namespace quillbay
