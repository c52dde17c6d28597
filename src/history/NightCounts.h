// NightCounts gathers the downloads of a night by name and log in a table of
// fixed size, allocated once, so that counting a download allocates nothing:
// a name is folded to upper case in ASCII (as the host sees names) and counted
// with the others of its spelling. When the table fills, its counts are handed
// on and it starts empty again, so a night of millions of distinct names takes
// the same memory as a night of ten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace quillbay {

class NightCounts {
 public:
  // The longest name a download entry holds.
  static constexpr std::size_t kLongestName = 12;
  // Slots of the table; it is handed on once half of them are used.
  static constexpr std::size_t kSlots = 1 << 13;

  // Takes one gathered count: the folded name, the log's index, the count.
  using Take = std::function<void(std::string_view name, int log, std::uint64_t count)>;

  // take is called for each count when the table fills and at handOver().
  explicit NightCounts(Take take);
  NightCounts(const NightCounts&) = delete;
  NightCounts& operator=(const NightCounts&) = delete;

  // Counts one download of name (a longer name is cut to kLongestName bytes)
  // from the log of index log (0 to 255).
  void add(std::string_view name, int log);
  // Hands every gathered count to take and empties the table.
  void handOver();
  // Empties the table without handing anything on.
  void clear();
  // The slots in use.
  std::size_t used() const { return used_; }

 private:
  struct Slot {
    char name[kLongestName];
    std::uint8_t length;
    std::uint8_t log;
    std::uint8_t taken;
    std::uint64_t count;
  };

  Take take_;
  std::unique_ptr<Slot[]> slots_;
  std::size_t used_ = 0;
};

}  // namespace quillbay
