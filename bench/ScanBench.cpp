// In-process benchmarks of the per-line path of a log scan: the text reader, the
// entry matcher, a status-line tick, and the whole ActivityLog::scan with the
// screen behind a counting display or a terminal presenter. They run in a
// scratch directory holding a generated log, read through the real file system.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "LogGenerator.h"
#include "console/ProgressLine.h"
#include "console/Screen.h"
#include "console/ScreenOutput.h"
#include "host/StopFlag.h"
#include "host/posix/PosixFileSystem.h"
#include "host/posix/SystemClock.h"
#include "report/ClockText.h"
#include "report/ReportWriter.h"
#include "scan/ActivityLog.h"
#include "scan/EntryMatcher.h"
#include "terminal/TerminalPresenter.h"
#include "testing/CountingScreenOutput.h"
#include "testing/FakeClock.h"
#include "testing/RecordingTerminalSink.h"
#include "textio/TextReader.h"

namespace quillbay {
namespace {

constexpr std::uint64_t kLogBytes = 64ULL << 20;
constexpr const char* kLogName = "ACTIVITY.001";

void reportBytes(benchmark::State& state, const LogGenerator::Counts& counts) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * counts.bytes));
  state.counters["lines"] = static_cast<double>(counts.lines);
  state.counters["ns/line"] = benchmark::Counter(
      static_cast<double>(state.iterations() * counts.lines),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every line of the log through read (readLine, or readLineView as the scan
// reads) and the end test.
template <bool kView>
void readLines(benchmark::State& state, const LogGenerator::Counts& counts) {
  PosixFileSystem files;
  TextReader reader(files);
  for (auto _ : state) {
    reader.open(kLogName);
    std::uint64_t lines = 0;
    while (!reader.atEnd()) {
      if constexpr (kView) {
        benchmark::DoNotOptimize(reader.readLineView().data());
      } else {
        benchmark::DoNotOptimize(reader.readLine().data());
      }
      ++lines;
    }
    reader.close();
    if (lines != counts.lines) state.SkipWithError("line count differs from the generated log");
  }
  reportBytes(state, counts);
}

void examineLines(benchmark::State& state, const std::vector<std::string>& lines) {
  EntryMatcher matcher;
  std::uint64_t found = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      if (matcher.examine(line)) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

void tickWith(benchmark::State& state, ScreenOutput& display, Clock& clock) {
  StopFlag stop;
  Screen screen(display, clock, stop);
  ProgressLine line(screen, ProgressLine::Kind::Log);
  line.show("001");
  for (auto _ : state) line.tick();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void tickCounting(benchmark::State& state) {
  FakeClock clock;
  CountingScreenOutput display;
  tickWith(state, display, clock);
}

void tickPresenter(benchmark::State& state) {
  SystemClock clock;
  RecordingTerminalSink sink;
  TerminalPresenter presenter(sink, clock, true, kScreenRows, kScreenColumns);
  tickWith(state, presenter, clock);
  state.counters["frames"] = sink.sends();
}

// The whole scan of one log as a run does it: show, then per line a read, a
// tick and an examination, each name into the report.
void scanWith(benchmark::State& state, const LogGenerator::Counts& counts, ScreenOutput& display,
              Clock& clock) {
  PosixFileSystem files;
  StopFlag stop;
  Screen screen(display, clock, stop);
  ClockText clockText(clock);
  ProgressLine reportLine(screen, ProgressLine::Kind::Report);
  ProgressLine logLine(screen, ProgressLine::Kind::Log);
  ReportWriter report(files, clockText, reportLine);
  ActivityLog log(files, stop, logLine, report);
  report.open("DAILYDL");
  for (auto _ : state) {
    std::uint64_t total = 0;
    log.open("001");
    log.scan(total);
    log.close();
    if (total != counts.downloads)
      state.SkipWithError("download count differs from the generated log");
  }
  report.close();
  reportBytes(state, counts);
}

void scanCounting(benchmark::State& state, const LogGenerator::Counts& counts) {
  FakeClock clock;
  CountingScreenOutput display;
  scanWith(state, counts, display, clock);
}

void scanPresenter(benchmark::State& state, const LogGenerator::Counts& counts) {
  SystemClock clock;
  RecordingTerminalSink sink;
  TerminalPresenter presenter(sink, clock, true, kScreenRows, kScreenColumns);
  scanWith(state, counts, presenter, clock);
  state.counters["frames"] = sink.sends();
}

std::vector<std::string> splitLines(const std::string& log) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < log.size();) {
    std::size_t end = log.find("\r\n", start);
    lines.push_back(log.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace
}  // namespace quillbay

int main(int argc, char** argv) {
  using namespace quillbay;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  namespace fs = std::filesystem;
  const fs::path scratch = fs::temp_directory_path() / ("quillbay-scanbench-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::current_path(scratch);

  LogGenerator generator(1);
  std::string log;
  log.reserve(kLogBytes + 4096);
  generator.appendLog(log, kLogBytes);
  const LogGenerator::Counts counts = generator.counts();
  std::ofstream(kLogName, std::ios::binary).write(log.data(), static_cast<std::streamsize>(log.size()));
  // A sample of lines for the matcher: enough to leave the caches, few enough to
  // keep in memory as separate texts.
  log.resize(8 << 20);
  const std::vector<std::string> lines = splitLines(log.substr(0, log.rfind("\r\n") + 2));
  log.clear();
  log.shrink_to_fit();

  benchmark::RegisterBenchmark("TextReader/readLine+atEnd", readLines<false>, counts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TextReader/readLineView+atEnd", readLines<true>, counts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("EntryMatcher/examine", examineLines, lines)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ProgressLine/tick/counting", tickCounting);
  benchmark::RegisterBenchmark("ProgressLine/tick/terminal", tickPresenter);
  benchmark::RegisterBenchmark("ActivityLog/scan/counting", scanCounting, counts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ActivityLog/scan/terminal", scanPresenter, counts)
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return 0;
}
