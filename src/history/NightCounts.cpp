/*
 * Counts downloads in an open-addressed hash table keyed by folded name and log. add() calls
 * handOver() by itself when the table is half used, so take may run inside an add() and may get
 * the same key more than once in a night; whoever receives the counts must add them up.
 */
#include "history/NightCounts.h"

#include <algorithm>
#include <cstring>

#include "host/AsciiCase.h"

namespace quillbay {

NightCounts::NightCounts(Take take)
    : take_(std::move(take)), slots_(std::make_unique<Slot[]>(kSlots)) {}

void NightCounts::add(std::string_view name, int log) {
  char folded[kLongestName];
  const std::size_t length = std::min(name.size(), kLongestName);
  // FNV-1a over the folded bytes and the log.
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) {
    folded[i] = AsciiCase::upper(name[i]);
    hash = (hash ^ static_cast<unsigned char>(folded[i])) * 16777619u;
  }
  hash = (hash ^ static_cast<std::uint32_t>(log)) * 16777619u;
  std::size_t at = hash & (kSlots - 1);
  // Probing goes slot by slot and wraps from 8191 to 0 through the mask, which needs kSlots to be
  // a power of two. At least half the slots are free, so the search ends.
  for (;; at = (at + 1) & (kSlots - 1)) {
    Slot& slot = slots_[at];
    if (!slot.taken) {
      std::memcpy(slot.name, folded, length);
      slot.length = static_cast<std::uint8_t>(length);
      slot.log = static_cast<std::uint8_t>(log);
      slot.taken = 1;
      slot.count = 1;
      if (++used_ * 2 >= kSlots) handOver();
      return;
    }
    if (slot.length == length && slot.log == log && std::memcmp(slot.name, folded, length) == 0) {
      ++slot.count;
      return;
    }
  }
}

void NightCounts::clear() {
  for (std::size_t at = 0; at < kSlots; ++at) slots_[at].taken = 0;
  used_ = 0;
}

void NightCounts::handOver() {
  if (used_ == 0) return;
  for (std::size_t at = 0; at < kSlots; ++at) {
    Slot& slot = slots_[at];
    if (!slot.taken) continue;
    take_(std::string_view(slot.name, slot.length), slot.log, slot.count);
    slot.taken = 0;
  }
  used_ = 0;
}

}  // namespace quillbay
