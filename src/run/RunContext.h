// RunContext is the one state object of a run: what the configuration gave, where
// the walk over the logs stands and how many downloads it found, the start time,
// the phase in force and the three status lines. Created at start, alive until
// exit. The report writer keeps the names of a row that is not yet written.
#pragma once

#include <array>
#include <vector>
#include <cstdint>
#include <string>

#include "config/ConfigFile.h"
#include "console/ProgressLine.h"
#include "console/Screen.h"
#include "run/RunPhase.h"
#include "scan/ActivityLog.h"

namespace quillbay {

struct RunContext {
  static constexpr int kSlots = 25;

  // screen must outlive the context.
  explicit RunContext(Screen& screen)
      : configLine(screen, ProgressLine::Kind::Config),
        logLine(screen, ProgressLine::Kind::Log),
        reportLine(screen, ProgressLine::Kind::Report) {}
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  // QUILLBAY.DAT and the log of every slot that the walk over extensionList
  // visits: slot 1, then each one up to the first empty slot.
  static std::vector<std::string> namesRead(const std::array<std::string, kSlots>& extensionList) {
    std::vector<std::string> names{std::string(ConfigFile::kName)};
    for (int slot = 0; slot < kSlots; ++slot) {
      if (slot > 0 && extensionList[slot].empty()) break;
      names.push_back(ActivityLog::fileName(extensionList[slot]));
    }
    return names;
  }

  std::string ReportBase;
  std::array<std::string, kSlots> ExtensionList;  // slot k is ExtensionList[k - 1]
  std::string CurrentExtension;
  int listPosition = 1;
  std::uint64_t DownloadTotal = 0;
  std::string Time12;
  quillbay::RunPhase RunPhase = quillbay::RunPhase::Startup;

  ProgressLine configLine;
  ProgressLine logLine;
  ProgressLine reportLine;
};

}  // namespace quillbay
