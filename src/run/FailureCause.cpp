#include "run/FailureCause.h"

#include "host/Failure.h"

namespace quillbay {

std::string FailureCause::of(const std::exception& failure) {
  const auto* known = dynamic_cast<const Failure*>(&failure);
  if (known == nullptr) return failure.what();
  std::string text = "cannot " + known->operation() + ": ";
  if (!known->hostPath().empty()) text += known->hostPath() + ": ";
  return text + known->reason();
}

std::string FailureCause::routed(const std::exception& failure, std::string_view message) {
  return "quillbay: " + of(failure) + " (recorded in QUILLBAY.ERR as \"" + std::string(message) +
         "\")";
}

}  // namespace quillbay
