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

namespace quillbay {

class FailureCause {
 public:
  // The most a name, a path or a message takes in a line, escaped; a longer
  // one keeps its start and its end around "...".
  static constexpr std::size_t kNameLimit = 100;
  // The most a reason takes, escaped, cut the same way.
  static constexpr std::size_t kReasonLimit = 200;
  // The most a whole line takes, escaped, without its line end.
  static constexpr std::size_t kLineLimit = 1000;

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
  // When the host path that stopped failure ends in a part that one of names
  // (as the system gave them) holds in a longer form, the words that say so:
  // "; "public_html" is read as PUBLIC_H.TML (...)". Empty otherwise.
  static std::string cutNote(const std::exception& failure,
                             std::initializer_list<std::string_view> names);
  // bytes escaped as PrintableText does, and when that is longer than limit,
  // its start and end around "..." in limit characters; no escape is split.
  static std::string shortened(std::string_view bytes, std::size_t limit = kNameLimit);
};

}  // namespace quillbay
