// FailureCause words what went wrong for standard error: the operation with the
// file's DOS name, the host path that stopped it and the host's reason, as in
// "cannot create C:\BBS\NOSUCH\NIGHTDL.BBS: /bbs/NOSUCH: No such file or
// directory". QUILLBAY.ERR never holds the cause; this line is where the sysop
// finds it.
#pragma once

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quillbay {

class FailureCause {
 public:
  // "cannot " + the operation, the host path when there is one, the reason; for
  // an exception other than Failure, its what().
  static std::string of(const std::exception& failure);
  // The line of a failure that its route recorded: "quillbay: " + of(failure) +
  // note + " (recorded in QUILLBAY.ERR as "message")". Not escaped, no line end.
  static std::string routed(const std::exception& failure, std::string_view message,
                            std::string_view note = {});
  // When the host path that stopped failure ends in a part that one of names
  // (as the system gave them) holds in a longer form, the words that say so:
  // "; "public_html" is read as PUBLIC_H.TML (...)". Empty otherwise.
  static std::string cutNote(const std::exception& failure,
                             std::initializer_list<std::string_view> names);
};

}  // namespace quillbay
