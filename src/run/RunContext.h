// RunContext is the one state object of a run: what the configuration gave, where
// the walk over the logs stands and how many downloads it found, the start time,
// the phase in force and the three status lines. Created at start, alive until
// exit. The report writer keeps the names of a row that is not yet written.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigFile.h"
#include "console/ProgressLine.h"
#include "console/Screen.h"
#include "run/RunPhase.h"
#include "scan/LogWalk.h"

namespace quillbay {

struct RunContext {
  // screen must outlive the context.
  explicit RunContext(Screen& screen)
      : configLine(screen, ProgressLine::Kind::Config),
        logLine(screen, ProgressLine::Kind::Log),
        reportLine(screen, ProgressLine::Kind::Report) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // The files the report may not replace: QUILLBAY.DAT and every log that the
  // list names, read or not.
  static std::vector<std::string> inputs(const LogWalk& walk) {
    std::vector<std::string> names{std::string(ConfigFile::kName)};
    names.insert(names.end(), walk.listedNames().begin(), walk.listedNames().end());
    return names;
  }

  std::string ReportBase;
  std::array<std::string, LogWalk::kSlots> ExtensionList;  // slot k is ExtensionList[k - 1]
  std::string CurrentExtension;
  std::uint64_t DownloadTotal = 0;
  std::string Time12;
  quillbay::RunPhase RunPhase = quillbay::RunPhase::Startup;

  ProgressLine configLine;
  ProgressLine logLine;
  ProgressLine reportLine;
};

}  // namespace quillbay
