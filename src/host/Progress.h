// Progress is where a phase of the run reports its progress: shown once with
// what it works on, a tick per unit of progress (a field read, a line examined,
// a report line written), and a mark when it is done. The status lines of the
// screen are the real one; the check reports to a silent one.
#pragma once

#include <cstdint>
#include <string_view>

namespace quillbay {

class Progress {
 public:
  Progress() = default;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  virtual ~Progress() = default;

  // Starts the phase's display; counts as one tick. text is what the phase
  // works on, the name of the file it reads or writes; some displays ignore it.
  virtual void show(std::string_view text) = 0;
  // One unit of progress.
  virtual void tick() = 0;
  // units units of progress at once, shown as that many tick() calls would
  // leave the display. A phase with many small units (the lines of a log)
  // counts them and hands them over in batches, before anything that could let
  // someone see the display (a read, a write, the end of the phase).
  virtual void advance(std::uint64_t units) = 0;
  // The phase is over.
  virtual void markDone() = 0;
};

}  // namespace quillbay
