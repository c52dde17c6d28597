/*
 * Goes through all kSlots positions once, filling the visited slots up to the first gap and the
 * listed names beyond it.
 */
#include "scan/LogWalk.h"

#include <algorithm>

#include "scan/ActivityLog.h"

namespace quillbay {

LogWalk::LogWalk(std::span<const std::string> extensionList) {
  const int listed = std::min(static_cast<int>(extensionList.size()), kSlots);
  const auto extension = [&](int position) -> std::string {
    return position <= listed ? extensionList[position - 1] : std::string();
  };
  bool walking = true;
  for (int position = 1; position <= kSlots; ++position) {
    const std::string stored = extension(position);
    // Slots "001", "", "003" visit slot 1 alone, yet list both ACTIVITY.001 and ACTIVITY.003.
    if (position > 1 && stored.empty()) {
      walking = false;
      continue;
    }
    std::string name = ActivityLog::fileName(stored);
    // A repeated name is listed once but visited each time.
    if (std::find(listed_.begin(), listed_.end(), name) == listed_.end()) listed_.push_back(name);
    if (walking) slots_.push_back(Slot{position, stored, std::move(name)});
  }
}

}  // namespace quillbay
