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

std::string ErrorLog::recordText(std::string_view message) {
  std::string text;
  for (char byte : message) {
    if (byte == '\r') {
      text += "^M";
    } else if (byte == '\n') {
      text += "^J";
    } else {
      text += byte;
    }
  }
  return text;
}

void ErrorLog::append(std::string_view message) {
  TextWriter writer(files_);
  // The host holds an exclusive lock on the file from here to the close, so
  // records of runs at the same time never mix.
  writer.openAppend(kName);
  std::string date = clockText_.shortDate();
  std::string time = clockText_.time24();
  // A record torn by a full disk is ended first, so this one has its own lines.
  if (!writer.appendsAfterLineEnd()) writer.writeLine("");
  // Date and time are zone items, so the message always starts in column 29.
  writer.writeZoned(date);
  writer.writeZoned(time);
  writer.writeLine(recordText(message));
  writer.writeLine(std::string(79, '-'));
  writer.close();
}

void ErrorLog::takeRoute(const RunContext& context, const std::function<void()>& closeOpenFiles) {
  append(messageFor(context.RunPhase, context.CurrentExtension));
  closeOpenFiles();
  screen_.resetTo(7, 0);
}

}  // namespace quillbay
