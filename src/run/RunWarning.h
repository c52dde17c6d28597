// RunWarning words the warnings that a run and the check give on standard error
// about what they read, each one line beginning "quillbay: warning: ", not yet
// escaped: fields that follow the last slot of QUILLBAY.DAT, a report base that
// ends in blanks, a downloaded name that holds an "@", a log that an
// incremental run reads from its start again.
#pragma once

#include <string>
#include <string_view>

#include "config/ConfigFile.h"
#include "host/FileSystem.h"
#include "run/LogPositions.h"

namespace quillbay {

class RunWarning {
 public:
  // How every warning line of the run and the check begins.
  static constexpr std::string_view kPrefix = "quillbay: warning: ";

  // Names the fields after the last slot, which the run ignores; empty when
  // there is none.
  static std::string ignoredFields(const ConfigFile::Ignored& ignored);
  // Says that the report base ends in blanks, which stay in the report's name;
  // empty when it does not, or when the name rules refuse the name (the
  // failure then says why). Opens nothing.
  static std::string blankEnd(FileSystem& files, std::string_view reportBase);
  // Says that the log holds a download whose name, as it stands there, holds
  // an "@", which the host may take as the start of a display code.
  static std::string atSign(std::string_view logName, std::string_view name);
  // Says why an incremental run reads the log (its DOS name) from its start
  // again: new since the last incremental run, shorter, or changed (unless its
  // recorded part was found where a rotation put it), or that it is missing;
  // and what could not be read when its recorded part was found nowhere. Empty
  // for any other begin.
  static std::string readAgain(const LogPositions::Begin& begin, const DosName& log);
};

}  // namespace quillbay
