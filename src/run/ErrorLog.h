// ErrorLog is the error route of a failed run: it appends the dated message of
// the phase in force to QUILLBAY.ERR, closes the run's open files and clears the
// screen. The route is chosen by RunPhase alone, never by the kind of failure.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/Screen.h"
#include "host/FileSystem.h"
#include "report/ClockText.h"
#include "run/RunContext.h"
#include "run/RunPhase.h"

namespace quillbay {

class ErrorLog {
 public:
  static constexpr std::string_view kName = "QUILLBAY.ERR";

  // files, clockText and screen must outlive the log.
  ErrorLog(FileSystem& files, ClockText& clockText, Screen& screen)
      : files_(files), clockText_(clockText), screen_(screen) {}
  ErrorLog(const ErrorLog&) = delete;
  ErrorLog& operator=(const ErrorLog&) = delete;

  // The fixed message of a phase; only the LogScan message names the extension.
  static std::string messageFor(RunPhase phase, std::string_view currentExtension);
  // The message as it stands in the record: CR as "^M" and LF as "^J", so a
  // record is always two lines; every other byte as it is.
  static std::string recordText(std::string_view message);
  // Appends the two lines (date, time and message; 79 dashes) to QUILLBAY.ERR,
  // after a CR LF of their own when the text before them does not end in one.
  void append(std::string_view message);
  // The route for context.RunPhase: append, closeOpenFiles, reset the screen to 7
  // on 0. A failure inside the route is raised to the caller, which must not
  // route it again.
  void takeRoute(const RunContext& context, const std::function<void()>& closeOpenFiles);

 private:
  FileSystem& files_;
  ClockText& clockText_;
  Screen& screen_;
};

}  // namespace quillbay
