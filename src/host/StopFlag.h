// StopFlag carries a signal that asked the run to stop from where it is noted (a
// signal handler, which only records it) to the run, which checks the flag where
// it loops or waits and then ends in its own time.
#pragma once

#include <atomic>

namespace quillbay {

class StopFlag {
 public:
  StopFlag() = default;
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;

  // Notes signal. One lock-free store: safe inside a signal handler.
  void raise(int signal) noexcept { signal_.store(signal, std::memory_order_relaxed); }
  // The signal noted, or 0. One load: cheap enough for every line of a scan.
  int pending() const noexcept { return signal_.load(std::memory_order_relaxed); }
  // Raises Interrupted with the noted signal; does nothing when none is noted.
  void check() const {
    if (pending() != 0) [[unlikely]]
      interrupt();
  }
  void clear() noexcept { raise(0); }

 private:
  [[noreturn]] void interrupt() const;

  static_assert(std::atomic<int>::is_always_lock_free);
  std::atomic<int> signal_{0};
};

}  // namespace quillbay
