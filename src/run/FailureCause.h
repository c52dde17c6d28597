// FailureCause words what went wrong for standard error: the operation with the
// file's DOS name, the host path that stopped it and the host's reason, as in
// "cannot create C:\BBS\NOSUCH\NIGHTDL.BBS: /bbs/NOSUCH: No such file or
// directory". QUILLBAY.ERR never holds the cause; this line is where the sysop
// finds it.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quillbay {

class FailureCause {
 public:
  // "cannot " + the operation, the host path when there is one, the reason; for
  // an exception other than Failure, its what().
  static std::string of(const std::exception& failure);
  // The line of a failure that its route recorded: "quillbay: " + of(failure) +
  // " (recorded in QUILLBAY.ERR as "message")". Not escaped, no line end.
  static std::string routed(const std::exception& failure, std::string_view message);
};

}  // namespace quillbay
