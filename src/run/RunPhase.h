// RunPhase names the error route in force; it only ever moves forward.
#pragma once

namespace quillbay {

enum class RunPhase {
  Startup,                // no route: a failure is reported on standard error
  ConfigOpen,             // "QUILLBAY.DAT not found"
  ConfigPath,             // "QUILLBAY.DAT is missing [path][filename]"
  ExtensionsAndFirstLog,  // "QUILLBAY.DAT is missing ACTIVITY log extension(s)"
  LogScan,                // "QUILLBAY could not find ACTIVITY." + extension
};

}  // namespace quillbay
