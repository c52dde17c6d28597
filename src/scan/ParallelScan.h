// ParallelScan reads the rest of a large activity log in blocks, several at once
// on threads of its own (each reads its block at its offset and examines it
// with a BlockScan), and takes the blocks' findings in file order on the
// caller's thread: there it settles, a byte at a time, what a block could not
// settle alone (the line that crosses a block's end, a block with a NUL, a
// Ctrl-Z, a line too long, a read error) and hands every examined line to a
// Tally in the order a line-by-line read would, with the same failures at the
// same lines.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/StopFlag.h"
#include "scan/BlockScan.h"
#include "scan/EntryMatcher.h"
#include "textio/TextReader.h"

namespace quillbay {

class ParallelScan {
 public:
  // Where the examined lines go, in file order.
  class Tally {
   public:
    Tally() = default;
    Tally(const Tally&) = delete;
    Tally& operator=(const Tally&) = delete;
    virtual ~Tally() = default;
    // lines examined lines that are no entry, uploads and nearMisses of them
    // with the marker; the last of them ends before byte to of the log.
    virtual void lines(std::uint64_t lines, std::uint64_t uploads, std::uint64_t nearMisses,
                       std::uint64_t to) = 0;
    // One examined line that is a download entry; the name is valid during the
    // call only.
    virtual void entry(std::string_view name, std::uint64_t to) = 0;
    // The lines tallied so far may be shown: called after each block.
    virtual void handOver() = 0;
  };

  // How the scan is made. The log's blocks lie where the text reader's do.
  struct Shape {
    // Threads that read and examine blocks; with 0 the caller does it all.
    unsigned workers = 0;
    // Bytes per block, at most BlockScan::kBlock; smaller only in tests.
    std::size_t block = BlockScan::kBlock;
    // Bytes that must be left to read for the scan to be worth its threads.
    std::uint64_t from = 4 << 20;
  };
  // At most this many threads read a log.
  static constexpr unsigned kMostWorkers = 4;
  // The shape for this machine: a worker for each processor the process may
  // run on, up to kMostWorkers; none on a single processor.
  static Shape forMachine();

  explicit ParallelScan(const Shape& shape);
  ParallelScan(const ParallelScan&) = delete;
  ParallelScan& operator=(const ParallelScan&) = delete;
  ~ParallelScan();

  // Whether the rest of reader's file, of size bytes, is long enough for a
  // scan of this shape.
  static bool worthIt(TextReader& reader, std::uint64_t size, const Shape& shape);
  // Reads and examines the rest of reader's file to the end of its data,
  // handing each line to tally, then tells the reader where the data ended. A
  // last line that no CR or Ctrl-Z ended is held back when holdUnended. Raises
  // what a line read would raise (a read error, a line too long) after the
  // lines before it, and Interrupted when stop is found raised at a block.
  void run(TextReader& reader, StopFlag& stop, Tally& tally, bool holdUnended);

 private:
  // One block as read and examined, and who holds it.
  struct Slot {
    std::unique_ptr<char[]> bytes;
    BlockScan::Result result;
    std::exception_ptr failure;  // the read of the block raised it
    std::uint64_t index = 0;     // the block held, once ready
    bool last = false;           // the data ends in this block at the latest
    bool ready = false;
  };
  // Where the line being read stands.
  enum class State {
    Fresh,    // no line begun: the next byte begins one
    InLine,   // in a line, after a byte that is no LF of it
    AfterLf,  // in a line, after an LF of it (a CR now belongs to the line)
    AfterCr,  // a line ended by a CR at the last byte of the block before:
              // an LF that begins this block goes with it, then it is examined
  };

  // Blocks are handed to a worker this many at a time; the caller reads one at
  // a time.
  static constexpr unsigned kRun = 4;

  void work(BlockScan& scan);
  // Whether the next blocks blocks may be read: they would fit in the free slots.
  bool claimable(unsigned blocks) const;
  // Claims the next blocks blocks, reads and examines them with the lock let
  // go, and marks them ready.
  void fillRun(std::unique_lock<std::mutex>& hold, BlockScan& scan, unsigned blocks);
  // Reads block k into slot and examines it.
  void fill(Slot& slot, std::uint64_t k, BlockScan& scan);
  // Takes the next block in file order: blocks until it is ready.
  Slot& await(std::uint64_t k, StopFlag& stop);
  void release(std::uint64_t k);
  // Takes one block's findings in file order; false once the data has ended.
  bool take(Slot& slot);
  // Reads bytes [from, to) of the block a byte at a time.
  void bytewise(const char* bytes, std::size_t from, std::size_t to, std::size_t size);
  // The line being read ends at the CR at byte cr of the block; returns the
  // byte after its line end.
  std::size_t endLine(const char* bytes, std::size_t cr, std::size_t size);
  // Holds the verdict on a line ended by the CR at a block's last byte, its
  // name copied out of the block, until the next block's first byte is known.
  void holdPending(const EntryMatcher::Verdict& verdict);
  void keep(const char* bytes, std::size_t n);
  void keepByte(char byte) { keep(&byte, 1); }
  void examine(const EntryMatcher::Verdict& verdict, std::uint64_t to);
  // The data ends at byte end of the log, by a Ctrl-Z or not.
  void finish(std::uint64_t end, bool byCtrlZ);
  std::uint64_t blockStart(std::uint64_t k) const;

  Shape shape_;
  EntryMatcher matcher_;
  std::vector<Slot> slots_;
  std::unique_ptr<BlockScan> ownScan_;  // the caller's thread's

  // Of the run: set before the workers start.
  TextReader* reader_ = nullptr;
  TextReader::Rest rest_{};
  std::uint64_t grid_ = 0;  // where block 1 begins, less a block
  Tally* tally_ = nullptr;
  bool holdUnended_ = false;

  // Shared with the workers, under lock_.
  std::mutex lock_;
  std::condition_variable readyChanged_;  // a slot became ready
  std::condition_variable freed_;         // a slot was freed, or the run ends
  std::uint64_t claimed_ = 0;             // blocks handed to workers
  std::uint64_t taken_ = 0;               // blocks taken in file order
  std::uint64_t endBlock_ = 0;            // no block from this one on is read
  bool quit_ = false;
  unsigned idle_ = 0;                         // workers waiting for a run to claim
  bool callerWaits_ = false;                  // the caller waits for the next block
  std::atomic<std::uint64_t> runsFilled_{0};  // counted also outside lock_

  // The line being read, on the caller's thread.
  State state_ = State::Fresh;
  bool started_ = false;                    // a byte of the line has been met (a NUL, too)
  std::size_t length_ = 0;                  // its bytes, NULs dropped
  char head_[TextReader::kLookAhead] = {};  // its first bytes
  EntryMatcher::Verdict pending_;           // the line ended by the CR of AfterCr
  char pendingName_[TextReader::kLookAhead] = {};
  std::uint64_t base_ = 0;  // the log offset of the block being taken
  bool sawCr_ = false;
  bool sawLf_ = false;
};

}  // namespace quillbay
