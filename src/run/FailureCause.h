// FailureCause words what went wrong for standard error: the operation with the
// file's DOS name, the host path that stopped it and the host's reason, as in
// "cannot create C:\BBS\NOSUCH\NIGHTDL.BBS: /bbs/NOSUCH: No such file or
// directory". QUILLBAY.ERR never holds the cause; this line is where the sysop
// finds it. Every line stays under 1 KiB, however long the names in it.
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

#include "host/ErrorOutput.h"

namespace quillbay {

class FailureCause {
 public:
  // The most a name, a path or a message takes in a line, escaped; a longer
  // one keeps its start and its end around "...".
  static constexpr std::size_t kNameLimit = 100;
  // The most a reason takes, escaped, cut the same way.
  static constexpr std::size_t kReasonLimit = 200;
  // The most a whole line takes, escaped, without its line end: what standard
  // error lets through whole.
  static constexpr std::size_t kLineLimit = ErrorOutput::kLineLimit;

  // "cannot " + the operation, the host path when there is one, the reason; for
  // an exception other than Failure, its what(). Escaped as PrintableText does.
  static std::string of(const std::exception& failure);
  // The line of a failure that has no route: "quillbay: " + of(failure).
  // Escaped, no line end.
  static std::string line(const std::exception& failure);
  // The line of a failure that its route recorded: "quillbay: " + of(failure) +
  // note + " (recorded in QUILLBAY.ERR as "message")". Escaped, no line end.
  static std::string routed(const std::exception& failure, std::string_view message,
                            std::string_view note = {});
  // The line of a failure whose route could not record it, because of
  // routeFailure. Escaped, no line end.
  static std::string unrecorded(const std::exception& routeFailure, std::string_view message,
                                const std::exception& failure);
  // The words that say how one of names (as the system gave them) led to
  // failure, and what to do, empty when there is nothing to say: when the host
  // path that stopped it ends in a part that the name holds in a longer form,
  // "; "public_html" is read as PUBLIC_H.TML (...)", and for a directory, that
  // a link with a DOS name reaches it; when the rules refused a directory of
  // the name, the same about the link; when they refused a report name ending
  // in ".BBS.BBS", that ".BBS" is added to the first line of QUILLBAY.DAT.
  static std::string cutNote(const std::exception& failure,
                             std::initializer_list<std::string_view> names);
  // The line of a run that a stop signal ended: "quillbay: stopped by
  // SIGTERM", then whether the new report was put in place before the signal
  // or the report is left as it was. No line end.
  static std::string stopped(std::string_view signalName, bool reportReplaced);
  // bytes escaped as PrintableText does, and when that is longer than limit,
  // its start and end around "..." in limit characters; no escape is split.
  static std::string shortened(std::string_view bytes, std::size_t limit = kNameLimit);
};

}  // namespace quillbay
