/*
 * Checks that reading a log in blocks, with or without workers, leaves the same result as reading
 * it line by line. Each comparison calls scan() with the line-by-line shape for the expected
 * Outcome, then with block shapes, and expectSame() compares the two. The tests therefore pin
 * agreement between the two ways of reading, not fixed report text. They vary the log's bytes, the
 * part read, the block size, the worker count, the processors allowed and the place of a read
 * error. The last test checks instead which of the two ways was taken, by counting reads.
 */
#include "scan/ParallelScan.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../report/ReportRig.h"
#include "LogLines.h"
#include "scan/ActivityLog.h"
#include "testing/CountingProgress.h"
#include "testing/FaultyFileSystem.h"

namespace quillbay {
namespace {

const std::string kNearMiss = "      * File  [GAMES.ZIP] xxxxxxxxxxxxxxxxxxxx";

// What a scan of one log leaves: the finished report, the counts, the ticks of
// the log's progress and the failure that ended it.
struct Outcome {
  std::string report;
  ActivityLog::Counts counts;
  int ticks = 0;
  int marks = 0;
  // Text of the exception that ended the scan, empty when it ran to its end, so one comparison
  // covers both endings.
  std::string failure;
  bool lfWithoutCr = false;
};

void expectSame(const Outcome& expected, const Outcome& got) {
  EXPECT_EQ(got.failure, expected.failure);
  EXPECT_EQ(got.report, expected.report);
  EXPECT_EQ(got.counts.lines, expected.counts.lines);
  EXPECT_EQ(got.counts.downloads, expected.counts.downloads);
  EXPECT_EQ(got.counts.uploads, expected.counts.uploads);
  EXPECT_EQ(got.counts.nearMisses, expected.counts.nearMisses);
  EXPECT_EQ(got.counts.from, expected.counts.from);
  EXPECT_EQ(got.counts.to, expected.counts.to);
  EXPECT_EQ(got.ticks, expected.ticks);
  EXPECT_EQ(got.marks, expected.marks);
  EXPECT_EQ(got.lfWithoutCr, expected.lfWithoutCr);
}

// Never read in blocks: the line-by-line read.
ParallelScan::Shape lineByLine() {
  ParallelScan::Shape shape;
  // A log is read in blocks once its part reaches this many bytes, so the largest value keeps the
  // logs here on the line-by-line path.
  shape.from = std::numeric_limits<std::uint64_t>::max();
  return shape;
}

ParallelScan::Shape inBlocks(unsigned workers, std::size_t block) {
  ParallelScan::Shape shape;
  shape.workers = workers;
  shape.block = block;
  // No minimum size, so even a log of a few bytes goes through the block reader.
  shape.from = 0;
  return shape;
}

// Scans ACTIVITY.001 holding log, for part, read as shape says; a read that
// would reach byte badByte fails.
Outcome scan(const std::string& log, const ActivityLog::Part& part,
             const ParallelScan::Shape& shape, std::optional<std::uint64_t> badByte = {}) {
  // Each scan gets a rig of its own, so no report, file or stop state carries over from the scan
  // it is compared with.
  const auto rig = std::make_unique<ReportRig>();
  rig->files.setFile("ACTIVITY.001", log);
  FaultyFileSystem faulty(rig->files);
  if (badByte) faulty.failReadsAt(*badByte);
  CountingProgress progress;
  ActivityLog activity(faulty, rig->stop, progress, rig->report);
  activity.readLargeLogs(shape);
  rig->report.open(rig->reportBase);
  Outcome outcome;
  try {
    activity.open("001");
    activity.startAt(part);
    activity.scan();
  } catch (const std::exception& failure) {
    // The failure is kept rather than passed on, so the counts, ticks and report reached before it
    // can still be compared.
    outcome.failure = failure.what();
  }
  outcome.counts = activity.counts();
  outcome.ticks = progress.ticks;
  outcome.marks = progress.marks;
  outcome.lfWithoutCr = activity.lfWithoutCr();
  // The report is finished and committed even after a failure, and only then read back, so lines
  // written before the error count in the comparison.
  rig->report.finish(outcome.counts.downloads, rig->time12);
  rig->report.file().commit();
  outcome.report = rig->files.file("DAILYDL.BBS");
  return outcome;
}

TEST(ParallelScanTest, BlocksOfEveryShapeGiveWhatALineByLineReadGives) {
  // One character over the limit and exactly at it, to test both sides of the longest line
  // allowed.
  const std::string tooLong(TextReader::kMaxText + 1, 'x');
  const std::string longest(TextReader::kMaxText, 'x');
  const std::string lines = kOther + kCrLf + download("A.ZIP") + kCrLf + upload("B.ZIP") + kCrLf +
                            kNearMiss + kCrLf + download("BIGFILE1.ZIP") + kCrLf;
  // Eight lines whose last CR is at byte crAt, then more lines: a block is
  // mapped or searched by how far its first eight lines reach.
  const auto eightLines = [&lines](std::size_t crAt) {
    std::string log;
    // Seven lines of 254 characters plus CR LF fill 7 * 256 = 1792 bytes, so the eighth line
    // starts at byte 1792.
    for (int i = 0; i < 7; ++i) log += std::string(254, static_cast<char>('a' + i)) + kCrLf;
    log += download("EIGHT.ZIP");
    // Padding the eighth line up to crAt puts its CR at exactly that index. With 2047 the line has
    // 255 characters and its CR is the last of the first 2048 bytes; with 2048 it is one byte
    // beyond them. crAt must not be less than the size so far, or the unsigned subtraction wraps.
    return log + std::string(crAt - log.size(), 'x') + kCrLf + lines;
  };
  // The cases write a Part as start, limit and holdUnended. A start of lines.size() - 1 is the LF
  // that closes the first copy of lines, so reading begins between a CR and its LF; lines.size() +
  // 3 is three bytes into the second copy.
  const ActivityLog::Part whole;
  ActivityLog::Part held;
  held.holdUnended = true;
  struct Case {
    const char* what;
    std::string log;
    ActivityLog::Part part;
  } cases[] = {
      {"CR LF lines", lines + lines + lines, whole},
      {"lines ended by a CR alone, empty lines, CR CR LF",
       download("A.ZIP") + "\r" + download("C.ZIP") + "\r\r\n\r\n" + kOther + "\r\r" + lines,
       whole},
      {"an LF begins the log, and CRs and LFs in runs",
       "\n\r" + download("A.ZIP") + "\r\n\n\r\r\n\r" + download("B.ZIP") + "\n\n\r\r" +
           download("C.ZIP") + "\r\n\r\n\n\r\n" + lines,
       whole},
      {"lone LFs inside lines, and a CR after an LF that belongs to the line",
       download("A.ZIP") + "\nmore\r\n" + "x\n\rstill x\r\n" + download("B.ZIP") + "\n\r\n" + lines,
       whole},
      {"NULs inside the marker, the name and a run of NULs",
       "      *\0 File [A\0.ZIP] at 2400\r\n" + std::string(200, '\0') + "\r\n" + lines +
           std::string(3, '\0') + download("N.ZIP") + kCrLf + lines,
       whole},
      {"a Ctrl-Z ends the data", lines + download("Z.ZIP") + "\x1a" + lines, whole},
      {"a Ctrl-Z right after a CR", lines + download("Z.ZIP") + "\r\x1a\n" + lines, whole},
      {"a Ctrl-Z after a NUL", lines + "\0\x1a" + lines, whole},
      {"the longest line", lines + longest + kCrLf + lines, whole},
      {"a line too long", lines + download("A.ZIP") + kCrLf + tooLong + kCrLf + lines, whole},
      {"a last line too long, NULs inside",
       lines + tooLong.substr(0, 100) + '\0' + tooLong.substr(100), whole},
      {"a last line without a line end", lines + download("LAST.ZIP"), whole},
      {"a last line without a line end, held back", lines + download("LAST.ZIP"), held},
      {"a last line ended by a CR alone, held", lines + download("LAST.ZIP") + "\r", held},
      {"a last line ended by an LF", lines + download("LAST.ZIP") + "\n", held},
      {"from the middle, just after a CR", lines + lines,
       ActivityLog::Part{lines.size() - 1, std::numeric_limits<std::uint64_t>::max(), false}},
      {"from the middle of a line", lines + lines,
       ActivityLog::Part{lines.size() + 3, std::numeric_limits<std::uint64_t>::max(), false}},
      {"up to a limit inside a line", lines + lines, ActivityLog::Part{0, lines.size() + 20, true}},
      {"eight short lines first", eightLines(2047), whole},
      {"eight lines first, the last one byte too long to be short", eightLines(2048), whole},
      {"zero bytes", "", whole},
      {"only CR LF", kCrLf, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome expected = scan(c.log, c.part, lineByLine());
    // Blocks of 1 to 70 bytes put a block's end at every place of the short
    // logs; a few of them again with one worker (the caller reads as many
    // blocks as it does) and with three.
    for (std::size_t block = 1; block <= 70; ++block) {
      // A block of 1 parts each CR from its LF, and larger blocks move the cuts through the text.
      // The trace names the size that disagreed.
      SCOPED_TRACE("block of " + std::to_string(block));
      expectSame(expected, scan(c.log, c.part, inBlocks(0, block)));
    }
    for (const unsigned workers : {1u, 3u}) {
      for (const std::size_t block : {1, 5, 64, 4096}) {
        SCOPED_TRACE(std::to_string(workers) + " workers, block of " + std::to_string(block));
        expectSame(expected, scan(c.log, c.part, inBlocks(workers, block)));
      }
    }
  }
}

TEST(ParallelScanTest, WorkersMovedToOtherProcessorsOrLeftOnTheOnlyOneGiveTheSame) {
  std::string log;
  // Every seventh line from 0 to 196 is a download, 29 in all, so downloads are spread over many
  // 64-byte blocks.
  for (int i = 0; i < 200; ++i)
    log += (i % 7 == 0 ? download("F" + std::to_string(i) + ".ZIP") : kOther) + kCrLf;
  const Outcome expected = scan(log, ActivityLog::Part{}, lineByLine());
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
  // The scan runs on a thread of its own, allowed every processor this one is,
  // or only the first of them; the workers start where it runs.
  cpu_set_t first;
  CPU_ZERO(&first);
  // Takes the lowest-numbered allowed processor, since pinning to one outside the allowed set
  // could be refused.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) {
      CPU_SET(cpu, &first);
      break;
    }
  }
  for (const cpu_set_t* set : {&allowed, &first}) {
    SCOPED_TRACE(set == &first ? "one processor" : "every processor");
    Outcome got;
    cpu_set_t after;
    CPU_ZERO(&after);
    // Affinity belongs to a thread, so setting it on a separate one leaves the test's own thread
    // as it was. The immediate join keeps the captured locals alive and makes got and after ready
    // to read. A failed ASSERT leaves only the lambda, and the checks below still run.
    std::thread([&] {
      ASSERT_EQ(::sched_setaffinity(0, sizeof *set, set), 0);
      got = scan(log, ActivityLog::Part{}, inBlocks(3, 64));
      ASSERT_EQ(::sched_getaffinity(0, sizeof after, &after), 0);
    }).join();
    expectSame(expected, got);
    // The scan must also leave its calling thread with the same set of processors it started with.
    EXPECT_TRUE(CPU_EQUAL(&after, set));
  }
}

// A log of 300,000 bytes whose byte at cr is a CR ending a line, followed by an
// LF when lf is true.
std::string largeLog(std::size_t cr, bool lf) {
  std::string log;
  // Stops after the first whole line that brings the size to 300,000 or more, so the log can run
  // slightly over.
  for (int i = 0; log.size() < 300'000; ++i) {
    log += i % 3 == 0 ? download("F" + std::to_string(i % 1000) + ".ZIP") : kOther;
    log += kCrLf;
  }
  std::string line = download("EDGE.ZIP");
  line += lf ? "\r\n" : "\r";
  // Overwrites as many bytes as it inserts, so the size stays the same. The start is chosen from
  // the line's end: for a 40-byte line with CR LF and cr at 1000 it is 962, which puts the CR at
  // 1000 and the LF at 1001. The line may begin inside an older one, whose beginning then joins
  // it.
  log.replace(cr - line.size() + (lf ? 2 : 1), line.size(), line);
  return log;
}

TEST(ParallelScanTest, AReadErrorIsMetAtTheLineALineByLineReadMeetsItAt) {
  // The cases are placed around multiples of this size. A CR at kBlock - 1 is the last byte before
  // the bad block, so whether an LF follows can't be read; a CR at kBlock - 2 has its LF still in
  // the good block.
  constexpr std::uint64_t kBlock = TextReader::kBlock;
  struct Case {
    const char* what;
    std::size_t cr;
    bool lf;
    std::uint64_t badByte;
  } cases[] = {
      {"a CR ends the block before the bad one", kBlock - 1, false, kBlock},
      {"a CR LF ends the block before the bad one", kBlock - 2, true, kBlock},
      {"a CR LF across the bad block's start", kBlock - 1, true, kBlock},
      {"a bad byte inside the fourth block", 2 * kBlock + 100, true, 3 * kBlock + 500},
      {"the first block bad", 1000, true, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string log = largeLog(c.cr, c.lf);
    const Outcome expected = scan(log, ActivityLog::Part{}, lineByLine(), c.badByte);
    // Makes sure the fault was really met; otherwise two scans without an error would agree and
    // prove nothing.
    EXPECT_NE(expected.failure, "");
    for (const unsigned workers : {0u, 1u, 3u}) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      expectSame(expected, scan(log, ActivityLog::Part{}, inBlocks(workers, kBlock), c.badByte));
    }
  }
}

TEST(ParallelScanTest, ALargeLogIsReadInBlocksOnlyFromTheSizeOfTheShape) {
  const std::string log = largeLog(1000, true);
  ParallelScan::Shape shape = inBlocks(2, TextReader::kBlock);
  // The threshold equals the log's size, so the whole log just qualifies and a part one byte
  // shorter does not.
  shape.from = log.size();
  const auto rig = std::make_unique<ReportRig>();
  rig->files.setFile("ACTIVITY.001", log);
  CountingProgress progress;
  ActivityLog activity(rig->files, rig->stop, progress, rig->report);
  activity.readLargeLogs(shape);
  rig->report.open(rig->reportBase);
  activity.open("001");
  activity.startAt(ActivityLog::Part{1, std::numeric_limits<std::uint64_t>::max(), false});
  activity.scan();
  // Opened again without startAt(), so this second scan covers the whole log.
  activity.open("001");
  activity.scan();
  // The record holds the calls of both scans. Reads that returned 0 bytes are left out, and the
  // rest must equal the size divided by the block size, rounded up: 300,000 bytes in blocks of
  // 65,536 would take 5. Had the first scan used blocks too, the count would be higher.
  int readsAt = 0;
  for (const std::string& line : rig->files.record())
    readsAt += line.rfind("readAt ", 0) == 0 && line.substr(line.rfind(' ')) != " 0";
  // Only the whole log, not the log less its first byte, was read in blocks
  // (and blocks past its end, which hold nothing, may have been tried).
  EXPECT_EQ(readsAt, static_cast<int>((log.size() + TextReader::kBlock - 1) / TextReader::kBlock));
}

}  // namespace
}  // namespace quillbay
