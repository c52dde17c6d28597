#include "scan/ParallelScan.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

namespace quillbay {

namespace {

constexpr char kNul = 0;
constexpr char kLf = '\n';
constexpr char kCr = '\r';
// How long the caller waits for a block before it looks at the stop flag again.
constexpr std::chrono::milliseconds kStopLook{10};
// How many times it looks whether a run of blocks was filled before it waits.
constexpr unsigned kLooks = 20'000;

// Moves the calling thread, the worker-th of a scan whose caller runs on
// processor caller, to another processor it may run on, and lets it run on any
// of them again. A new thread starts on its creator's processor, and the
// system may leave it there for longer than a scan lasts: two threads would
// then share one processor while another stands idle.
void moveAside(int caller, unsigned worker) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (caller < 0 || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int others = CPU_COUNT(&allowed) - (CPU_ISSET(caller, &allowed) ? 1 : 0);
  if (others <= 0) return;
  // The worker-th allowed processor after the caller's, round the set.
  int skip = static_cast<int>(worker % static_cast<unsigned>(others));
  int target = caller;
  do {
    target = (target + 1) % CPU_SETSIZE;
    if (CPU_ISSET(target, &allowed) && target != caller) --skip;
  } while (skip >= 0);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(target, &one);
  if (::sched_setaffinity(0, sizeof one, &one) == 0)
    ::sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace

ParallelScan::Shape ParallelScan::forMachine() {
  unsigned processors = std::thread::hardware_concurrency();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    processors = static_cast<unsigned>(CPU_COUNT(&allowed));
  Shape shape;
  // The caller's thread reads blocks too while it waits for the next one.
  shape.workers = processors <= 1 ? 0 : std::min(processors - 1, kMostWorkers);
  return shape;
}

bool ParallelScan::worthIt(TextReader& reader, std::uint64_t size, const Shape& shape) {
  const TextReader::Rest rest = reader.rest();
  const std::uint64_t end = std::min(size, rest.limit);
  return end > rest.from && end - rest.from >= shape.from;
}

ParallelScan::ParallelScan(const Shape& shape)
    : shape_(shape),
      // With few workers, room for more runs than workers keeps a worker from
      // waiting while the caller reads a block of its own.
      slots_(shape.workers == 0 ? 1 : kRun * std::max(shape.workers + 2, 6u)) {
  shape_.block = std::clamp<std::size_t>(shape_.block, 1, BlockScan::kBlock);
  for (Slot& slot : slots_) {
    slot.bytes = std::make_unique<char[]>(shape_.block + BlockScan::kSlack);
    // Grown as the log's blocks need, once for the scan.
    slot.result.entries.reserve(64);
    slot.result.names.reserve(64 * 12);
  }
  ownScan_ = std::make_unique<BlockScan>();
}

ParallelScan::~ParallelScan() = default;

std::uint64_t ParallelScan::blockStart(std::uint64_t k) const {
  return k == 0 ? rest_.from : grid_ + k * shape_.block;
}

void ParallelScan::run(TextReader& reader, StopFlag& stop, Tally& tally, bool holdUnended) {
  reader_ = &reader;
  rest_ = reader.rest();
  tally_ = &tally;
  holdUnended_ = holdUnended;
  grid_ = rest_.grid;
  while (rest_.from >= grid_ + shape_.block) grid_ += shape_.block;
  state_ = State::Fresh;
  started_ = false;
  length_ = 0;
  sawCr_ = false;
  sawLf_ = false;
  claimed_ = 0;
  taken_ = 0;
  endBlock_ = std::numeric_limits<std::uint64_t>::max();
  quit_ = false;
  for (Slot& slot : slots_) slot.ready = false;

  // Signals go to the caller's thread, which looks at the stop flag; the
  // workers never take them.
  std::vector<std::thread> workers;
  struct Join {
    ParallelScan& scan;
    std::vector<std::thread>& workers;
    ~Join() {
      {
        const std::lock_guard<std::mutex> hold(scan.lock_);
        scan.quit_ = true;
      }
      scan.freed_.notify_all();
      for (std::thread& worker : workers) worker.join();
    }
  } join{*this, workers};
  if (shape_.workers > 0) {
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
    // Each worker has a BlockScan of its own, made on its thread, and starts
    // on a processor other than the caller's. A thread the system refuses is
    // done without: the caller reads what nobody else does.
    const int caller = ::sched_getcpu();
    try {
      for (unsigned i = 0; i < shape_.workers; ++i)
        workers.emplace_back([this, caller, i] {
          moveAside(caller, i);
          BlockScan scan;
          work(scan);
        });
    } catch (const std::system_error&) {
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  for (std::uint64_t k = 0;; ++k) {
    stop.check();
    Slot& slot = await(k, stop);
    const bool more = take(slot);
    release(k);
    if (!more) break;
  }
}

bool ParallelScan::claimable(unsigned blocks) const {
  return claimed_ < endBlock_ && claimed_ + blocks <= taken_ + slots_.size();
}

void ParallelScan::fillRun(std::unique_lock<std::mutex>& hold, BlockScan& scan, unsigned blocks) {
  const std::uint64_t first = claimed_;
  claimed_ += blocks;
  hold.unlock();
  std::uint64_t end = first + blocks;
  for (std::uint64_t k = first; k < end; ++k) {
    Slot& slot = slots_[k % slots_.size()];
    fill(slot, k, scan);
    if (slot.last) end = k + 1;
  }
  hold.lock();
  for (std::uint64_t k = first; k < end; ++k) slots_[k % slots_.size()].ready = true;
  if (end < first + blocks || slots_[(end - 1) % slots_.size()].last)
    endBlock_ = std::min(endBlock_, end);
  runsFilled_.fetch_add(1, std::memory_order_release);
  if (callerWaits_) readyChanged_.notify_one();
}

void ParallelScan::work(BlockScan& scan) {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    while (!quit_ && !claimable(kRun)) {
      ++idle_;
      freed_.wait(hold);
      --idle_;
    }
    if (quit_) return;
    fillRun(hold, scan, kRun);
  }
}

void ParallelScan::fill(Slot& slot, std::uint64_t k, BlockScan& scan) {
  const std::uint64_t start = blockStart(k);
  const std::uint64_t end = std::min(grid_ + (k + 1) * shape_.block, rest_.limit);
  const std::size_t wanted = start < end ? static_cast<std::size_t>(end - start) : 0;
  std::size_t got = 0;
  slot.index = k;
  slot.failure = nullptr;
  try {
    if (wanted > 0) got = rest_.file->readAt(start, slot.bytes.get(), wanted);
  } catch (...) {
    slot.failure = std::current_exception();
    slot.last = true;
    return;
  }
  scan.scan(slot.bytes.get(), got, slot.result);
  slot.last = got < wanted || end == rest_.limit || slot.result.ctrlZ;
}

ParallelScan::Slot& ParallelScan::await(std::uint64_t k, StopFlag& stop) {
  Slot& slot = slots_[k % slots_.size()];
  if (shape_.workers == 0) {
    fill(slot, k, *ownScan_);
    return slot;
  }
  std::unique_lock<std::mutex> hold(lock_);
  while (!(slot.ready && slot.index == k)) {
    // The caller reads one block at a time, so that it comes back soon to
    // take the blocks the workers have read.
    if (claimable(1)) {
      fillRun(hold, *ownScan_, 1);
      continue;
    }
    // A block is ready within microseconds most of the time: looking a while
    // costs less than falling asleep and being woken.
    const std::uint64_t before = runsFilled_.load(std::memory_order_acquire);
    hold.unlock();
    for (unsigned look = 0; look < kLooks && runsFilled_.load(std::memory_order_acquire) == before;
         ++look) {
    }
    hold.lock();
    if (slot.ready && slot.index == k) break;
    callerWaits_ = true;
    readyChanged_.wait_for(hold, kStopLook);
    callerWaits_ = false;
    if (stop.pending() != 0) {
      hold.unlock();
      stop.check();
      hold.lock();
    }
  }
  return slot;
}

void ParallelScan::release(std::uint64_t k) {
  if (shape_.workers == 0) return;
  bool wake = false;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    slots_[k % slots_.size()].ready = false;
    taken_ = k + 1;
    // Waking a worker costs more than a run of blocks: the idle ones are woken
    // together, once half the slots are free.
    wake = idle_ > 0 && claimable(kRun) && 2 * (taken_ + slots_.size() - claimed_) >= slots_.size();
  }
  if (wake) freed_.notify_all();
}

bool ParallelScan::take(Slot& slot) {
  if (slot.failure) {
    // The line ended at the last byte of the block before waits for this
    // block, as it would in a line-by-line read: it is not examined.
    tally_->handOver();
    std::rethrow_exception(slot.failure);
  }
  const BlockScan::Result& found = slot.result;
  const char* bytes = slot.bytes.get();
  const std::size_t size = found.size;
  base_ = blockStart(slot.index);
  sawCr_ = sawCr_ || found.hasCr;
  sawLf_ = sawLf_ || found.hasLf;

  std::size_t at = 0;
  if (state_ == State::AfterCr) {
    if (size > 0 && bytes[0] == kLf) at = 1;
    state_ = State::Fresh;
    examine(pending_, base_ + at);
  }
  if (found.bytewise) {
    bytewise(bytes, at, size, size);
  } else {
    // Up to byte sync only CRs and LFs, which the line rules settle one by one;
    // from there on the line runs to the CR at headEnd.
    bytewise(bytes, at, found.sync, size);
    keep(bytes + found.sync, found.headEnd - found.sync);
    state_ = State::InLine;
    endLine(bytes, found.headEnd, size);
    if (found.headEnd + 1 < size) {
      std::uint32_t done = 0;
      for (const BlockScan::Entry& entry : found.entries) {
        if (entry.linesBefore > done)
          tally_->lines(entry.linesBefore - done, 0, 0, base_ + entry.to);
        tally_->entry(std::string_view(found.names.data() + entry.nameAt, entry.nameLength),
                      base_ + entry.to);
        done = entry.linesBefore + 1;
      }
      tally_->lines(found.lines - done, found.uploads, found.nearMisses, base_ + found.linesTo);
      if (found.tooLong) {
        tally_->handOver();
        reader_->failLineTooLong();
      }
      if (found.endsOnCr) {
        holdPending(found.last);
      } else if (found.tail < size) {
        keep(bytes + found.tail, size - found.tail);
        state_ = bytes[size - 1] == kLf ? State::AfterLf : State::InLine;
      }
    }
  }
  tally_->handOver();
  if (!slot.last) return true;
  finish(base_ + size, found.ctrlZ);
  return false;
}

void ParallelScan::bytewise(const char* bytes, std::size_t from, std::size_t to, std::size_t size) {
  for (std::size_t i = from; i < to; ++i) {
    const char byte = bytes[i];
    if (byte == kCr && state_ != State::AfterLf) {
      i = endLine(bytes, i, size) - 1;
    } else if (byte == kNul) {
      started_ = true;
      state_ = State::InLine;
    } else {
      keepByte(byte);
      state_ = byte == kLf ? State::AfterLf : State::InLine;
    }
  }
}

std::size_t ParallelScan::endLine(const char* bytes, std::size_t cr, std::size_t size) {
  const EntryMatcher::Verdict verdict =
      matcher_.classifyPadded(std::string_view(head_, std::min(length_, sizeof head_)));
  started_ = false;
  if (cr + 1 == size) {
    // The LF that may go with this CR is the next block's first byte.
    holdPending(verdict);
    length_ = 0;
    return size;
  }
  const std::size_t next = bytes[cr + 1] == kLf ? cr + 2 : cr + 1;
  examine(verdict, base_ + next);
  length_ = 0;
  state_ = State::Fresh;
  return next;
}

void ParallelScan::holdPending(const EntryMatcher::Verdict& verdict) {
  pending_ = verdict;
  if (verdict.kind == EntryMatcher::Kind::Entry) {
    std::memcpy(pendingName_, verdict.name.data(), verdict.name.size());
    pending_.name = std::string_view(pendingName_, verdict.name.size());
  }
  state_ = State::AfterCr;
}

void ParallelScan::keep(const char* bytes, std::size_t n) {
  started_ = true;
  if (length_ < sizeof head_)
    std::memcpy(head_ + length_, bytes, std::min(n, sizeof head_ - length_));
  length_ += n;
  if (length_ > TextReader::kMaxText) {
    tally_->handOver();
    reader_->failLineTooLong();
  }
}

void ParallelScan::examine(const EntryMatcher::Verdict& verdict, std::uint64_t to) {
  switch (verdict.kind) {
    case EntryMatcher::Kind::Entry:
      tally_->entry(verdict.name, to);
      break;
    case EntryMatcher::Kind::Upload:
      tally_->lines(1, 1, 0, to);
      break;
    case EntryMatcher::Kind::NearMiss:
      tally_->lines(1, 0, 1, to);
      break;
    case EntryMatcher::Kind::Other:
      tally_->lines(1, 0, 0, to);
      break;
  }
}

void ParallelScan::finish(std::uint64_t end, bool byCtrlZ) {
  if (state_ == State::AfterCr) {
    examine(pending_, end);
  } else if (started_ && (byCtrlZ || !holdUnended_)) {
    examine(matcher_.classifyPadded(std::string_view(head_, std::min(length_, sizeof head_))), end);
  }
  state_ = State::Fresh;
  started_ = false;
  tally_->handOver();
  reader_->endAt(end, sawCr_, sawLf_);
}

}  // namespace quillbay
