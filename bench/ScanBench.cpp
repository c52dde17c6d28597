// In-process benchmarks of the per-line path of a log scan: the text reader, the
// entry matcher, a status-line tick, and the whole ActivityLog::scan with the
// screen behind a counting display or a terminal presenter. They run in a
// scratch directory holding a generated log of each mix, read through the real
// file system.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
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
#include "testing/ScriptedKeys.h"
#include "textio/TextReader.h"

namespace quillbay {
namespace {

// Nothing raises it: the benchmark's reads are never stopped.
StopFlag kNoStop;

constexpr std::uint64_t kLogBytes = 64ULL << 20;

// One generated log in the scratch directory: ACTIVITY.<extension>.
struct Log {
  const char* mixName;
  const char* extension;
  LogGenerator::Counts counts;
};

void reportBytes(benchmark::State& state, const Log& log) {
  const LogGenerator::Counts& counts = log.counts;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * counts.bytes));
  state.counters["lines"] = static_cast<double>(counts.lines);
  state.counters["ns/line"] =
      benchmark::Counter(static_cast<double>(state.iterations() * counts.lines),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Every line of the log through a line read and the end test, as the scan reads.
void readLines(benchmark::State& state, const Log& log) {
  PosixFileSystem files;
  TextReader reader(files, kNoStop);
  for (auto _ : state) {
    reader.open(std::string("ACTIVITY.") + log.extension);
    std::uint64_t lines = 0;
    while (!reader.atEnd()) {
      benchmark::DoNotOptimize(reader.readLine().data());
      ++lines;
    }
    reader.close();
    if (lines != log.counts.lines) state.SkipWithError("line count differs from the generated log");
  }
  reportBytes(state, log);
}

void examineLines(benchmark::State& state, const std::vector<std::string>& lines) {
  EntryMatcher matcher;
  std::uint64_t found = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) {
      if (matcher.classify(line).kind == EntryMatcher::Kind::Entry) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

void tickWith(benchmark::State& state, ScreenOutput& display, Clock& clock) {
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen(display, clock, stop, keys);
  ProgressLine line(screen, ProgressLine::Kind::Log);
  line.show("ACTIVITY.001");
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
void scanWith(benchmark::State& state, const Log& generated, ScreenOutput& display, Clock& clock) {
  PosixFileSystem files;
  StopFlag stop;
  ScriptedKeys keys;
  Screen screen(display, clock, stop, keys);
  ClockText clockText(clock);
  ProgressLine reportLine(screen, ProgressLine::Kind::Report);
  ProgressLine logLine(screen, ProgressLine::Kind::Log);
  ReportWriter report(files, clockText, reportLine);
  ActivityLog log(files, stop, logLine, report);
  report.open("DAILYDL");
  for (auto _ : state) {
    log.open(generated.extension);
    log.scan();
    log.close();
    if (log.counts().downloads != generated.counts.downloads)
      state.SkipWithError("download count differs from the generated log");
  }
  report.close();
  reportBytes(state, generated);
}

void scanCounting(benchmark::State& state, const Log& log) {
  FakeClock clock;
  CountingScreenOutput display;
  scanWith(state, log, display, clock);
}

void scanPresenter(benchmark::State& state, const Log& log) {
  SystemClock clock;
  RecordingTerminalSink sink;
  TerminalPresenter presenter(sink, clock, true, kScreenRows, kScreenColumns);
  scanWith(state, log, presenter, clock);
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
  const fs::path scratch =
      fs::temp_directory_path() / ("quillbay-scanbench-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  fs::current_path(scratch);

  Log logs[] = {{"stamped", "001", {}}, {"mixed", "002", {}}, {"markers", "003", {}}};
  std::vector<std::string> lines;
  for (Log& generated : logs) {
    LogGenerator generator(1, *LogGenerator::mixNamed(generated.mixName));
    std::string log;
    log.reserve(kLogBytes + 4096);
    generator.appendLog(log, kLogBytes);
    generated.counts = generator.counts();
    std::ofstream(std::string("ACTIVITY.") + generated.extension, std::ios::binary)
        .write(log.data(), static_cast<std::streamsize>(log.size()));
    if (std::string_view(generated.mixName) != "mixed") continue;
    // A sample of lines for the matcher: enough to leave the caches, few enough
    // to keep in memory as separate texts.
    log.resize(8 << 20);
    lines = splitLines(log.substr(0, log.rfind("\r\n") + 2));
  }

  for (const Log& log : logs) {
    benchmark::RegisterBenchmark((std::string("TextReader/readLine+atEnd/") + log.mixName).c_str(),
                                 readLines, log)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("EntryMatcher/examine", examineLines, lines)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ProgressLine/tick/counting", tickCounting);
  benchmark::RegisterBenchmark("ProgressLine/tick/terminal", tickPresenter);
  for (const Log& log : logs) {
    benchmark::RegisterBenchmark((std::string("ActivityLog/scan/counting/") + log.mixName).c_str(),
                                 scanCounting, log)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("ActivityLog/scan/terminal/mixed", scanPresenter, logs[1])
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  fs::current_path(fs::temp_directory_path());
  fs::remove_all(scratch);
  return 0;
}
