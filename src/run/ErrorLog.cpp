#include "run/ErrorLog.h"

#include "textio/TextWriter.h"

namespace quillbay {

std::string ErrorLog::messageFor(RunPhase phase, std::string_view currentExtension) {
  switch (phase) {
    case RunPhase::ConfigOpen:
      return "QUILLBAY.DAT not found";
    case RunPhase::ConfigPath:
      return "QUILLBAY.DAT is missing [path][filename]";
    case RunPhase::ExtensionsAndFirstLog:
      return "QUILLBAY.DAT is missing ACTIVITY log extension(s)";
    case RunPhase::LogScan:
      return "QUILLBAY could not find ACTIVITY." + std::string(currentExtension);
    case RunPhase::Startup:
      break;
  }
  return {};
}

void ErrorLog::append(std::string_view message) {
  TextWriter writer(files_);
  writer.openAppend("QUILLBAY.ERR");
  std::string date = clockText_.shortDate();
  std::string time = clockText_.time24();
  // Date and time are zone items, so the message always starts in column 29.
  writer.writeZoned(date);
  writer.writeZoned(time);
  writer.writeLine(message);
  writer.writeLine(std::string(79, '-'));
  writer.close();
}

void ErrorLog::takeRoute(const RunContext& context,
                         const std::function<void()>& closeOpenFiles) {
  append(messageFor(context.RunPhase, context.CurrentExtension));
  closeOpenFiles();
  screen_.resetTo(7, 0);
}

}  // namespace quillbay
