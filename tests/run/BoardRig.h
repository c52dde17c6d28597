// BoardRig is the board that the run tests share: a memory file system that
// holds QUILLBAY.DAT and the logs, a clock at 7 March 1992, 06:05, and a run
// or a check over the board (or through a wrapper of its files), with what
// each gave back; and the bytes that the rules give for a download entry, the
// report's header and a failure's two lines in QUILLBAY.ERR.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "ledger/Ledger.h"
#include "run/CheckRun.h"
#include "run/RunSequence.h"
#include "testing/FakeClock.h"
#include "testing/MemoryFileSystem.h"
#include "testing/RecordingScreenOutput.h"
#include "testing/ScriptedKeys.h"

namespace quillbay {

struct BoardRig {
  static inline const std::string kCrLf = "\r\n";

  // A download entry's line, without and with its CR LF.
  static std::string download(const std::string& name) {
    return "      * File [" + name + "] sent";
  }
  static std::string entry(const std::string& name) { return download(name) + kCrLf; }
  // The report header written on 7 March 1992.
  static std::string header() {
    return "@CLS@ @NOSTOP@" + kCrLf + "@09@" + std::string(79, '\xCD') + kCrLf +
           "@0E@ These files were downloaded on 03-07-92 from: @0F@ @BBS@" + kCrLf + "@09@" +
           std::string(79, '\xC4') + "@0A@" + kCrLf;
  }
  // The two lines in QUILLBAY.ERR of a failure on 7 March 1992 at 06:05.
  static std::string errorLines(const std::string& message) {
    return "03-07-92      06:05         " + message + kCrLf + std::string(79, '-') + kCrLf;
  }

  struct Ran {
    int status = 0;
    std::string errors;  // standard error
    RunStats stats;
  };
  // A run of the board through files (the board's own by default).
  Ran run(bool incremental = false) { return run(files, incremental); }
  Ran run(FileSystem& through, bool incremental = false) {
    Screen screen(display, clock, stop, keys);
    std::ostringstream errors;
    Ledger ledger(through, files);
    RunSequence sequence(through, ledger, clock, stop, screen, errors);
    sequence.setIncremental(incremental);
    Ran ran;
    ran.status = sequence.run();
    ran.errors = errors.str();
    ran.stats = sequence.stats();
    return ran;
  }

  struct Checked {
    int status = 0;    // the check's own
    int foreseen = 0;  // the status of the run it foresees
    std::string out;   // its told lines
    std::string errors;
    RunStats stats;
    // The last line told.
    std::string last() const {
      const std::size_t end = out.size() - (out.ends_with('\n') ? 1 : 0);
      const std::size_t start = out.rfind('\n', end == 0 ? 0 : end - 1);
      return out.substr(start == std::string::npos ? 0 : start + 1, end - (start + 1));
    }
  };
  Checked check(bool incremental = false) { return check(files, incremental); }
  Checked check(FileSystem& through, bool incremental = false) {
    std::ostringstream out;
    std::ostringstream errors;
    CheckRun checkRun(through, files, clock, stop, out, errors);
    checkRun.setIncremental(incremental);
    Checked checked;
    checked.status = checkRun.run();
    checked.foreseen = checkRun.foreseenStatus();
    checked.out = out.str();
    checked.errors = errors.str();
    checked.stats = checkRun.stats();
    return checked;
  }

  MemoryFileSystem files;
  FakeClock clock{{1992, 3, 7, 6, 5, 0, 0}};
  StopFlag stop;
  RecordingScreenOutput display;
  ScriptedKeys keys;
};

}  // namespace quillbay
