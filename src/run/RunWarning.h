// RunWarning words the warnings that a run and the check give on standard error
// about what they read, each one line beginning "quillbay: warning: " and under
// 1 KiB, each file named by its DOS name and host path: fields that follow the
// last slot of QUILLBAY.DAT, a report base that ends in blanks, a downloaded
// name that holds an "@" or a control byte, a log that an incremental run
// reads from its start again. The names in a line are escaped as
// PrintableText does and cut as a cause's are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/ConfigFile.h"
#include "host/FileSystem.h"
#include "ledger/LogPositions.h"
#include "run/NameWarnings.h"
#include "textio/BoardFile.h"

namespace quillbay {

class RunWarning {
 public:
  // How every warning line of the run and the check begins.
  static constexpr std::string_view kPrefix = "quillbay: warning: ";

  // Names the fields after the last slot, which the run ignores; empty when
  // there is none.
  // config is QUILLBAY.DAT.
  static std::string ignoredFields(const BoardFile& config, const ConfigFile::Ignored& ignored);
  // Says that the report base ends in blanks, which stay in the report's name;
  // empty when it does not, or when the name rules refuse the name (the
  // failure then says why). Opens nothing. config is QUILLBAY.DAT, report the
  // report's file.
  static std::string blankEnd(const BoardFile& config, const BoardFile& report,
                              std::string_view reportBase);
  // Says that the log (as BoardFile::told() gives it) holds a download whose name,
  // as it stands there, holds what kind says: an "@", which the host may take
  // as the start of a display code, or a control byte, which a terminal may
  // act on.
  static std::string name(NameWarnings::Kind kind, std::string_view log, std::string_view name);
  // Says that count more downloads with names of kind were not warned about.
  static std::string namesLeftOut(NameWarnings::Kind kind, std::uint64_t count);
  // Says why an incremental run reads the log (as fileNamed() gives it) from its start
  // again: new since the last incremental run, shorter, or changed (unless its
  // recorded part was found where a rotation put it), or that it is missing;
  // and what could not be read when its recorded part was found nowhere. Empty
  // for any other begin.
  static std::string readAgain(const LogPositions::Begin& begin, std::string_view log);
};

}  // namespace quillbay
