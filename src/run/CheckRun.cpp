#include "run/CheckRun.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "config/ConfigFile.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "report/ReportWriter.h"
#include "run/ErrorLog.h"
#include "run/FailureCause.h"
#include "run/LineEndWarning.h"
#include "run/RunContext.h"
#include "run/SilentProgress.h"
#include "scan/EntryMatcher.h"
#include "textio/NameRules.h"
#include "textio/TextReader.h"

namespace quillbay {

namespace {

std::string counted(std::uint64_t n, const char* thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

int CheckRun::run() {
  try {
    steps();
    return 0;
  } catch (const Interrupted& interrupted) {
    return 128 + interrupted.signal();
  } catch (const std::exception& failure) {
    tell(item_ + ": " + FailureCause::of(failure) +
         FailureCause::cutNote(failure, {reportName_, "ACTIVITY." + currentExtension_}));
    tell("a run would fail and record in QUILLBAY.ERR: " +
         ErrorLog::messageFor(phase_, currentExtension_));
    return 1;
  }
}

void CheckRun::steps() {
  ConfigFile config(files_, stop_);
  item_ = std::string(ConfigFile::kName);
  phase_ = RunPhase::ConfigOpen;
  config.open();
  std::string reportBase;
  std::array<std::string, RunContext::kSlots> extensions;
  try {
    phase_ = RunPhase::ConfigPath;
    reportBase = config.readReportBase();
    phase_ = RunPhase::ExtensionsAndFirstLog;
    SilentProgress silent;
    config.readExtensions(extensions, silent);
    config.close();
  } catch (const Failure&) {
    if (config.lfWithoutCr()) warn(LineEndWarning::about(files_, ConfigFile::kName));
    throw;
  }
  if (config.lfWithoutCr()) warn(LineEndWarning::about(files_, ConfigFile::kName));
  tell(item_ + ": " + both(item_));

  checkReport(reportBase, RunContext::namesRead(extensions));

  currentExtension_ = extensions[0];
  for (int position = 1;; ++position) {
    checkLog(position, currentExtension_);
    if (position == RunContext::kSlots) {
      tell("a run would end after the last log, without the report's closing part: " +
           counted(downloads_, "download") + " in " + counted(logs_, "log"));
      return;
    }
    if (extensions[position].empty()) break;
    currentExtension_ = extensions[position];
  }
  tell("a run would finish: " + counted(downloads_, "download") + " in " + counted(logs_, "log"));
}

void CheckRun::checkReport(const std::string& reportBase,
                           const std::vector<std::string>& namesRead) {
  reportName_ = reportBase + ".BBS";
  item_ = "report";
  const DosName dos = NameRules::canonical(reportName_, files_, "create");
  std::string hostPath;
  try {
    hostPath = files_.hostPath(dos);
  } catch (const Failure& failure) {
    throw Failure("create " + dos.text(), failure.reason(), failure.hostPath());
  }
  ReportWriter::checkReplaceable(files_, reportBase, namesRead);
  // Reading the report tells whether it is there; a run's create would fail on
  // what the read finds besides a missing file (a directory, a device).
  std::string fate = "created by a run";
  try {
    files_.openRead(dos)->close();
    fate = "replaced by a run";
  } catch (const Failure& failure) {
    if (failure.reason() != std::strerror(ENOENT)) {
      throw Failure("create " + dos.text(), failure.reason(), failure.hostPath());
    }
  }
  tell("report: " + dos.text() + " (" + hostPath + "), " + fate);
}

void CheckRun::checkLog(int position, const std::string& extension) {
  const std::string name = "ACTIVITY." + extension;
  item_ = "log " + std::to_string(position);
  TextReader reader(files_, stop_);
  reader.open(name);
  if (position == 1) phase_ = RunPhase::LogScan;
  std::uint64_t size = 0;
  {
    std::unique_ptr<File> file = files_.openRead(NameRules::canonical(name, files_));
    size = file->size();
    file->close();
  }
  const EntryMatcher matcher;
  std::uint64_t lines = 0;
  std::uint64_t downloads = 0;
  try {
    while (!reader.atEnd()) {
      stop_.check();
      const std::string_view line = reader.readLine();
      ++lines;
      if (matcher.examine(line)) ++downloads;
    }
    reader.close();
  } catch (const Failure&) {
    if (reader.lfWithoutCr()) warn(LineEndWarning::about(files_, name));
    throw;
  }
  if (reader.lfWithoutCr()) warn(LineEndWarning::about(files_, name));
  tell(item_ + ": " + both(name) + ": " + counted(size, "byte") + ", " + counted(lines, "line") +
       ", " + counted(downloads, "download"));
  downloads_ += downloads;
  ++logs_;
}

std::string CheckRun::both(const std::string& name) {
  const DosName dos = NameRules::canonical(name, files_);
  return dos.text() + " (" + files_.hostPath(dos) + ")";
}

void CheckRun::tell(const std::string& line) { out_ << PrintableText::escape(line) << '\n'; }

void CheckRun::warn(const std::string& line) {
  // The told lines so far go first, so that a warning stands after them.
  out_.flush();
  errors_ << PrintableText::escape(line) << '\n' << std::flush;
}

}  // namespace quillbay
