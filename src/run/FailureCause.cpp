#include "run/FailureCause.h"

#include "host/Failure.h"
#include "textio/NameRules.h"

namespace quillbay {

std::string FailureCause::of(const std::exception& failure) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  if (known == nullptr) return failure.what();
  std::string text = "cannot " + known->operation() + ": ";
  if (!known->hostPath().empty()) text += known->hostPath() + ": ";
  return text + known->reason();
}

std::string FailureCause::routed(const std::exception& failure, std::string_view message,
                                 std::string_view note) {
  return "quillbay: " + of(failure) + std::string(note) + " (recorded in QUILLBAY.ERR as \"" +
         std::string(message) + "\")";
}

std::string FailureCause::cutNote(const std::exception& failure,
                                  std::initializer_list<std::string_view> names) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  if (known == nullptr || known->hostPath().empty()) return {};
  const std::string& path = known->hostPath();
  const std::string last = path.substr(path.rfind('/') + 1);
  for (std::string_view name : names) {
    for (const auto& [given, dos] : NameRules::cutParts(name)) {
      if (dos == last) {
        return "; \"" + given + "\" is read as " + dos +
               " (a DOS name keeps eight characters before its point and three after it)";
      }
    }
  }
  return {};
}

}  // namespace quillbay
