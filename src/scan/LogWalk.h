// LogWalk is the walk over the extension list: the log of slot 1, whatever the
// slot holds, then the log of each next slot up to the first empty one or the
// last slot. It tells each slot visited and how the walk ended; every part of
// the system that needs the logs of a run takes them from here.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace quillbay {

class LogWalk {
 public:
  static constexpr int kSlots = 25;

  struct Slot {
    int position;           // 1 to kSlots
    std::string extension;  // as stored in the list
    std::string name;       // the log's name as the system gives it, "ACTIVITY.001"
  };

  // extensionList holds at most kSlots slots; one missing counts as empty.
  explicit LogWalk(std::span<const std::string> extensionList);

  // The slots visited, in order; slot 1 always.
  const std::vector<Slot>& slots() const { return slots_; }
  // The names of the logs the list names, visited or not: slot 1's and that of
  // every slot holding an extension, each once, in slot order.
  const std::vector<std::string>& listedNames() const { return listed_; }

 private:
  std::vector<Slot> slots_;
  std::vector<std::string> listed_;
};

}  // namespace quillbay
