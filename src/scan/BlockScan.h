// BlockScan examines one block of an activity log on its own, as one of several
// threads does while the others read and examine the blocks around it: it finds
// the block's line ends and classifies the lines that lie whole in it. What the
// block cannot settle alone is left to whoever takes the blocks in file order
// (ParallelScan): the bytes before its first line end, which belong to a line
// that began before the block; the line that runs past its end; the line whose
// CR is its last byte (an LF may follow in the next block); and every block that
// holds a NUL, which is taken a byte at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "scan/EntryMatcher.h"
#include "textio/TextReader.h"

namespace quillbay {

class BlockScan {
 public:
  // The largest block, as the text reader reads them.
  static constexpr std::size_t kBlock = TextReader::kBlock;
  // A block's buffer can be read this far past its bytes: a line near the end is
  // classified from a fixed stretch of bytes.
  static constexpr std::size_t kSlack = TextReader::kLookAhead;

  // One download entry among the block's lines.
  struct Entry {
    std::uint32_t linesBefore;  // lines counted in the block before this one
    std::uint32_t to;           // the byte after its line end (and the LF taken with it)
    std::uint16_t nameAt;       // where the name stands in names
    std::uint8_t nameLength;
  };

  // What one block holds. Offsets count from the block's first byte.
  struct Result {
    std::size_t size = 0;  // bytes of data: those read, up to a Ctrl-Z
    bool ctrlZ = false;    // a Ctrl-Z at size ends the data
    bool hasCr = false;    // of the data
    bool hasLf = false;
    // The block is to be taken a byte at a time: it holds a NUL, or no line
    // end that it settles alone. Nothing below is set then.
    bool bytewise = false;
    std::size_t sync = 0;     // the first byte that is neither CR nor LF
    std::size_t headEnd = 0;  // the CR that ends the line holding byte sync
    // The lines between headEnd and the last line end: how many, how many of
    // them were turned away as uploads or near misses, and the entries.
    std::uint32_t lines = 0;
    std::uint32_t uploads = 0;
    std::uint32_t nearMisses = 0;
    std::vector<Entry> entries;
    // The entries' names one after the other, so that whoever takes them
    // reads a few lines of memory instead of one of the block's per name.
    std::vector<char> names;
    // The byte after the line end of the last of them (of headEnd when none).
    std::size_t linesTo = 0;
    // The line that begins at linesTo holds more than TextReader::kMaxText
    // bytes; nothing after it is set.
    bool tooLong = false;
    // A line after headEnd is ended by a CR at the block's last byte; it is not
    // among the lines counted, and this is what it is.
    bool endsOnCr = false;
    EntryMatcher::Verdict last;
    // Where the line that runs past the block's end begins; size when none does.
    std::size_t tail = 0;
  };

  BlockScan();
  BlockScan(const BlockScan&) = delete;
  BlockScan& operator=(const BlockScan&) = delete;

  // Examines bytes [0, size) of a block, size at most kBlock, into result;
  // bytes must be readable kSlack bytes past size.
  void scan(const char* bytes, std::size_t size, Result& result);

 private:
  // The first CR of bytes [from, size), or size when none is left.
  std::size_t nextCr(const char* bytes, std::size_t from, std::size_t size) const;
  // Looks for a NUL or Ctrl-Z in the block, and maps its CRs when its first
  // lines are short; tells whether it found one.
  bool sweepBlock(const char* bytes, std::size_t size);

  EntryMatcher matcher_;
  // A bit for each CR of the block, 64 bytes a word, and room for a bit at
  // size that ends every search; in use when mapped_.
  std::array<std::uint64_t, kBlock / 64 + 2> crs_{};
  bool mapped_ = false;
};

}  // namespace quillbay
