// StopFlag carries a signal that asked the run to stop, or to be suspended, from
// where it is noted (a signal handler, which only records it) to the run, which
// checks the flag where it loops or waits and then ends, or suspends, in its
// own time.
#pragma once

#include <atomic>

namespace quillbay {

class StopFlag {
 public:
  // What check() calls for a suspension: gives the terminal back, stops the
  // process, and sets the terminal up again once it is continued.
  class Suspension {
   public:
    Suspension() = default;
    Suspension(const Suspension&) = delete;
    Suspension& operator=(const Suspension&) = delete;
    virtual ~Suspension() = default;
    virtual void suspend() = 0;
  };

  StopFlag() = default;
  StopFlag(const StopFlag&) = delete;
  StopFlag& operator=(const StopFlag&) = delete;

  // Notes a stop by signal; it wins over a suspension asked for before it. One
  // lock-free store: safe inside a signal handler.
  void raise(int signal) noexcept { state_.store(signal, std::memory_order_relaxed); }
  // Notes a request to suspend, unless a stop is noted already. Safe inside a
  // signal handler.
  void requestSuspend() noexcept {
    int none = 0;
    state_.compare_exchange_strong(none, kSuspend, std::memory_order_relaxed);
  }
  // The stop signal noted, or 0. One load.
  int pending() const noexcept {
    const int state = state_.load(std::memory_order_relaxed);
    return state == kSuspend ? 0 : state;
  }
  // Acts on what was noted: raises Interrupted with the noted stop signal;
  // suspends the process through the Suspension when a suspension was asked
  // for (the terminal is given back and set up again once the process is
  // continued, which may take any time; without a Suspension the request is
  // forgotten), then raises Interrupted if a stop was noted meanwhile; does
  // nothing otherwise. Call it only where the caller may be suspended and
  // stopped. One load when nothing is noted: cheap enough for every line of a
  // scan.
  void check() {
    if (state_.load(std::memory_order_relaxed) != 0) [[unlikely]]
      act();
  }
  void clear() noexcept { raise(0); }
  // suspension must outlive its use here; nullptr forgets it.
  void onSuspend(Suspension* suspension) { suspension_ = suspension; }

 private:
  static constexpr int kSuspend = -1;
  void act();

  static_assert(std::atomic<int>::is_always_lock_free);
  std::atomic<int> state_{0};
  Suspension* suspension_ = nullptr;
};

}  // namespace quillbay
