// RunContext is the one state object of a run: what the configuration gave, where
// the walk over the logs stands and how many downloads it found, the start time,
// the phase in force and the three status lines (painted on a run's screen,
// silent in the check). Created at start, alive until exit. The report writer keeps the names of a
// row that is not yet written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "host/Progress.h"
#include "run/RunPhase.h"
#include "scan/LogWalk.h"
#include "textio/BoardFile.h"

namespace quillbay {

struct RunContext {
  // The three lines must outlive the context.
  RunContext(Progress& config, Progress& log, Progress& report)
      : configLine(config), logLine(log), reportLine(report) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // The files the report may not replace: QUILLBAY.DAT and every log that the
  // list names, read or not.
  static std::vector<const BoardFile*> inputs(const LogWalk& walk, BoardFiles& board) {
    std::vector<const BoardFile*> files{&board.file(ConfigFile::kName)};
    for (const std::string& name : walk.listedNames()) files.push_back(&board.file(name));
    return files;
  }

  std::string ReportBase;
  std::array<std::string, LogWalk::kSlots> ExtensionList;  // slot k is ExtensionList[k - 1]
  std::string CurrentExtension;
  std::uint64_t DownloadTotal = 0;
  std::string Time12;
  quillbay::RunPhase RunPhase = quillbay::RunPhase::Startup;

  Progress& configLine;
  Progress& logLine;
  Progress& reportLine;
};

}  // namespace quillbay
