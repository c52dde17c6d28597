#include "scan/BlockScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "textio/ControlMap.h"

namespace quillbay {

namespace {

constexpr char kNul = 0;
constexpr char kLf = '\n';
constexpr char kCr = '\r';
constexpr char kCtrlZ = 26;
constexpr std::size_t kPiece = ControlMap::kPiece;

// The loops below are made twice by the compiler, for processors with 32-byte
// vectors and for the others, and the right one is picked as the program
// loads; a ThreadSanitizer build, whose runtime is not ready that early, makes
// the one for all processors alone.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLBAY_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(QUILLBAY_THREAD_SANITIZER)
#define QUILLBAY_CLONED
#else
#define QUILLBAY_CLONED __attribute__((target_clones("avx2", "default")))
#endif

// A block's lines are found with a map of its CRs when its first kSample lines
// average at most kShortLines bytes, and one search per line otherwise.
constexpr std::uint32_t kSample = 8;
constexpr std::size_t kShortLines = 256;

// Whether the pieces whole pieces at bytes hold a NUL or a Ctrl-Z, looked for
// lane by lane across the pieces in a loop the compiler does many bytes at a
// time of.
QUILLBAY_CLONED bool sweep(const char* bytes, std::size_t pieces) {
  unsigned char rare[kPiece] = {};
  for (std::size_t p = 0; p < pieces; ++p) {
    for (std::size_t i = 0; i < kPiece; ++i) {
      const char byte = bytes[kPiece * p + i];
      rare[i] |= (byte == kNul) | (byte == kCtrlZ);
    }
  }
  unsigned char any = 0;
  for (std::size_t i = 0; i < kPiece; ++i) any |= rare[i];
  return any != 0;
}

// sweep() that also sets bit i of words[p] when byte 64p + i is a CR: a byte
// per byte first, then gathered into the bits of a word.
QUILLBAY_CLONED bool mapCrs(const char* bytes, std::size_t pieces, std::uint64_t* words) {
  unsigned char rare[kPiece] = {};
  for (std::size_t p = 0; p < pieces; ++p) {
    unsigned char marks[kPiece];
    for (std::size_t i = 0; i < kPiece; ++i) {
      const char byte = bytes[kPiece * p + i];
      marks[i] = byte == kCr;
      rare[i] |= (byte == kNul) | (byte == kCtrlZ);
    }
    words[p] = ControlMap::gather(marks);
  }
  unsigned char any = 0;
  for (std::size_t i = 0; i < kPiece; ++i) any |= rare[i];
  return any != 0;
}

}  // namespace

BlockScan::BlockScan() = default;

bool BlockScan::sweepBlock(const char* bytes, std::size_t size) {
  // A block whose first lines are short has its CRs mapped as it is swept. Its
  // first lines are looked at only as far as short lines reach: a block of long
  // lines has each line searched again below.
  mapped_ = false;
  const std::size_t reach = std::min(size, kShortLines * kSample);
  std::size_t probe = 0;
  std::uint32_t crs = 0;
  while (crs < kSample && probe < reach) {
    probe = nextCr(bytes, probe, reach) + 1;
    ++crs;
  }
  const bool map = crs == kSample && probe <= kShortLines * kSample;
  // The whole pieces are swept where they stand, the last piece's bytes in a
  // copy padded with bytes of no meaning.
  const std::size_t whole = size / kPiece;
  bool rare = map ? mapCrs(bytes, whole, crs_.data()) : sweep(bytes, whole);
  crs_[whole] = 0;
  if (const std::size_t rest = size % kPiece; rest != 0) {
    char piece[kPiece];
    std::memset(piece, 'x', sizeof piece);
    std::memcpy(piece, bytes + kPiece * whole, rest);
    rare = mapCrs(piece, 1, crs_.data() + whole) || rare;
  }
  // The bit at size ends every search.
  crs_[whole + 1] = 0;
  crs_[whole] |= std::uint64_t{1} << (size % kPiece);
  mapped_ = map;
  return rare;
}

std::size_t BlockScan::nextCr(const char* bytes, std::size_t from, std::size_t size) const {
  if (!mapped_) {
    const void* cr = std::memchr(bytes + from, kCr, size - from);
    return cr == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
  }
  std::size_t at = from / kPiece;
  std::uint64_t bits = crs_[at] & (~std::uint64_t{0} << (from % kPiece));
  while (bits == 0) bits = crs_[++at];
  return kPiece * at + static_cast<std::size_t>(std::countr_zero(bits));
}

void BlockScan::scan(const char* bytes, std::size_t size, Result& result) {
  result.entries.clear();
  result.names.clear();
  result.ctrlZ = false;
  result.bytewise = false;
  result.lines = result.uploads = result.nearMisses = 0;
  result.tooLong = false;
  result.endsOnCr = false;
  result.last = {};
  result.size = size;
  result.sync = 0;
  if (sweepBlock(bytes, size)) {
    // Bytes from a Ctrl-Z on are no data; a NUL is dropped from its line.
    if (const void* ctrlZ = std::memchr(bytes, kCtrlZ, size)) {
      result.size = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - bytes);
      result.ctrlZ = true;
    }
    result.bytewise = true;
    result.hasLf = std::memchr(bytes, kLf, result.size) != nullptr;
    result.hasCr = std::memchr(bytes, kCr, result.size) != nullptr;
    return;
  }
  result.hasLf = std::memchr(bytes, kLf, size) != nullptr;
  result.hasCr = nextCr(bytes, 0, size) < size;
  std::size_t sync = 0;
  while (sync < size && (bytes[sync] == kCr || bytes[sync] == kLf)) ++sync;
  if (sync == size) {
    result.bytewise = true;
    return;
  }
  result.sync = sync;

  // A CR directly after an LF of its line belongs to the line; every other CR
  // ends one. Byte sync is neither, so every LF after it up to the next line
  // end is part of its line.
  std::size_t cr = nextCr(bytes, sync + 1, size);
  while (cr < size && bytes[cr - 1] == kLf) cr = nextCr(bytes, cr + 1, size);
  if (cr == size) {
    result.bytewise = true;
    return;
  }
  result.headEnd = cr;
  std::size_t start = cr + 1;
  if (start < size && bytes[start] == kLf) ++start;
  result.linesTo = start;
  result.tail = start;
  if (cr + 1 == size) return;

  std::uint32_t lines = 0;
  for (;;) {
    cr = nextCr(bytes, start, size);
    while (cr < size && cr > start && bytes[cr - 1] == kLf) cr = nextCr(bytes, cr + 1, size);
    if (cr == size) break;
    if (cr - start > TextReader::kMaxText) {
      result.tooLong = true;
      break;
    }
    const EntryMatcher::Verdict verdict =
        matcher_.classifyPadded(std::string_view(bytes + start, cr - start));
    if (cr + 1 == size) {
      result.endsOnCr = true;
      result.last = verdict;
      start = size;
      break;
    }
    const std::size_t next = bytes[cr + 1] == kLf ? cr + 2 : cr + 1;
    switch (verdict.kind) {
      case EntryMatcher::Kind::Entry:
        result.entries.push_back(Entry{lines, static_cast<std::uint32_t>(next),
                                       static_cast<std::uint16_t>(result.names.size()),
                                       static_cast<std::uint8_t>(verdict.name.size())});
        result.names.insert(result.names.end(), verdict.name.begin(), verdict.name.end());
        break;
      case EntryMatcher::Kind::Upload:
        ++result.uploads;
        break;
      case EntryMatcher::Kind::NearMiss:
        ++result.nearMisses;
        break;
      case EntryMatcher::Kind::Other:
        break;
    }
    ++lines;
    start = next;
    result.linesTo = start;
  }
  result.lines = lines;
  result.tail = start;
}

}  // namespace quillbay
