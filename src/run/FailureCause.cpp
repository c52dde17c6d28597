/*
 * Builds the one-line texts that tell why a run failed or was stopped. of() words the exception;
 * line(), routed() and unrecorded() wrap that wording and pass the result through shortened()
 * again, so names and reasons are cut first and the whole line last. cutNote() works apart from
 * them: it matches a failure against the given names and returns advice in a form that fits the
 * note of routed().
 */
#include "run/FailureCause.h"

#include <vector>

#include "host/AsciiCase.h"
#include "host/Failure.h"
#include "host/PrintableText.h"
#include "textio/NameRules.h"

namespace quillbay {

std::string FailureCause::shortened(std::string_view bytes, std::size_t limit) {
  // The limit counts escaped characters, so a short input whose bytes escape to several characters
  // each can still be cut.
  std::string escaped = PrintableText::escape(bytes);
  if (escaped.size() <= limit) return escaped;
  // Each byte's escaped form is whole or left out.
  std::vector<std::string> units;
  units.reserve(bytes.size());
  for (char byte : bytes) units.push_back(PrintableText::escape(std::string_view(&byte, 1)));
  // The head may take the larger half of the room, and the tail then fills what is left, including
  // what the head could not use. With limit 100 the room is 97: the head takes up to 49
  // characters, and head and tail together at most 97.
  const std::size_t room = limit > 3 ? limit - 3 : 0;
  std::string head;
  std::size_t first = 0;
  while (first < units.size() && head.size() + units[first].size() <= room - room / 2)
    head += units[first++];
  std::string tail;
  std::size_t last = units.size();
  // Stopping at first keeps a unit from standing in both head and tail.
  while (last > first && head.size() + tail.size() + units[last - 1].size() <= room)
    tail.insert(0, units[--last]);
  return head + "..." + tail;
}

std::string FailureCause::of(const std::exception& failure) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  if (known == nullptr) return shortened(failure.what(), kReasonLimit);
  std::string text = "cannot " + shortened(known->operation()) + ": ";
  if (!known->hostPath().empty()) text += shortened(known->hostPath()) + ": ";
  return text + shortened(known->reason(), kReasonLimit);
}

std::string FailureCause::line(const std::exception& failure) {
  return shortened("quillbay: " + of(failure), kLineLimit);
}

std::string FailureCause::routed(const std::exception& failure, std::string_view message,
                                 std::string_view note) {
  return shortened("quillbay: " + of(failure) + std::string(note) +
                       " (recorded in QUILLBAY.ERR as \"" + shortened(message) + "\")",
                   kLineLimit);
}

std::string FailureCause::unrecorded(const std::exception& routeFailure, std::string_view message,
                                     const std::exception& failure) {
  // The route's failure stands first and the run's failure last, so a cut in the middle leaves the
  // start of one and the end of the other.
  return shortened("quillbay: could not record the failure in QUILLBAY.ERR (" + of(routeFailure) +
                       "); the run failed with: " + shortened(message) + " (" + of(failure) + ")",
                   kLineLimit);
}

std::string FailureCause::stopped(std::string_view signalName, bool reportReplaced) {
  return "quillbay: stopped by " + std::string(signalName) +
         (reportReplaced ? "; the new report is in place" : "; the report is left as it was");
}

namespace {

// The words that say how to reach a directory whose name the rules refuse or cut.
std::string linkHint(std::string_view directory) {
  return "; reach the directory through a link with a DOS name, as \"ln -s " +
         FailureCause::shortened(directory) +
         " WWW\" beside it makes, and name WWW in QUILLBAY.DAT";
}

// Folds the case first, so "night.bbs.BBS" counts too.
bool endsInTwoExtensions(std::string_view name) {
  std::string folded;
  for (char c : name) folded += AsciiCase::upper(c);
  return folded.ends_with(".BBS.BBS");
}

}  // namespace

std::string FailureCause::cutNote(const std::exception& failure,
                                  std::initializer_list<std::string_view> names) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  if (known == nullptr) return {};
  const std::string& path = known->hostPath();
  if (path.empty()) {
    // The rules refused the name itself.
    for (std::string_view name : names) {
      // The space before the name keeps "B.DAT" from matching an operation that ends in "AB.DAT".
      if (name.empty() || !known->operation().ends_with(" " + std::string(name))) continue;
      if (endsInTwoExtensions(name)) {
        return "; the first line of QUILLBAY.DAT names the report without its extension, to "
               "which .BBS is added";
      }
      const std::vector<std::string> refused = NameRules::refusedDirectories(name);
      if (!refused.empty()) return linkHint(refused.front());
    }
    return {};
  }
  // Without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as its
  // last part.
  const std::string last = path.substr(path.rfind('/') + 1);
  for (std::string_view name : names) {
    const std::string_view lastPart = name.substr(name.find_last_of("\\/") + 1);
    for (const auto& [given, dos] : NameRules::cutParts(name)) {
      if (dos != last) continue;
      const std::string note =
          "; \"" + shortened(given) + "\" is read as " + shortened(dos) +
          " (a DOS name keeps eight characters before its point and three after it)";
      // When the cut part is the name's last, saying how it was read is enough; an earlier part is
      // a directory, so the link is explained as well.
      return given == lastPart ? note : note + linkHint(given);
    }
  }
  return {};
}

}  // namespace quillbay
