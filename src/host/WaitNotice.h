// WaitNotice is told just before the host does something that can keep the run
// waiting (opening, reading, writing or closing a file), so that whatever the
// run has drawn reaches the display first instead of after the wait. The real
// file system tells it; the terminal presenter listens.
#pragma once

namespace quillbay {

class WaitNotice {
 public:
  WaitNotice() = default;
  WaitNotice(const WaitNotice&) = delete;
  WaitNotice& operator=(const WaitNotice&) = delete;
  virtual ~WaitNotice() = default;

  // Must not raise, and must cost next to nothing when nothing is waiting to be
  // shown: it is called before every read(2) of a long log.
  virtual void beforeWait() noexcept = 0;
};

}  // namespace quillbay
