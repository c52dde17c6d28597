/*
 * Warns about a name the first time only, even when later logs repeat it.
 */
#include "run/AtSignNames.h"

#include "run/RunWarning.h"

namespace quillbay {

void AtSignNames::warnAbout(std::string_view name) {
  if (warned_.find(name) != warned_.end()) return;
  warned_.emplace(name);
  warn_(RunWarning::atSign(logName_, name));
}

}  // namespace quillbay
