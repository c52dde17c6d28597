// scan_floor measures what any scan of a log costs before a single line is
// examined, so that tools/bench.sh can set the real scan beside it:
//   scan_floor read FILE     reads the file in 64 KiB blocks and does nothing else
//   scan_floor lines FILE    and counts its CRs, the line ends
//   scan_floor rules FILE    and also looks for the bytes the reader must act on:
//                            NUL, Ctrl-Z and an LF that no CR comes before
// Each prints what it counted. The counting is the fastest portable form found
// for this machine's compilers: byte-wide counters the compiler keeps in vector
// lanes, flushed every 240 bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
// A byte counter counts at most this many bytes before it is flushed.
constexpr std::size_t kLane = 240;
constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kCtrlZ = 26;

enum class Mode { Read, Lines, Rules };

struct Counts {
  std::uint64_t bytes = 0;
  std::uint64_t lineEnds = 0;
  bool rare = false;  // a NUL, a Ctrl-Z or a lone LF
};

std::uint64_t countLineEnds(const unsigned char* bytes, std::size_t n) {
  std::uint64_t total = 0;
  std::size_t i = 0;
  for (; i + kLane <= n; i += kLane) {
    unsigned char lane = 0;
    for (std::size_t k = 0; k < kLane; ++k)
      lane = static_cast<unsigned char>(lane + (bytes[i + k] == kCr));
    total += lane;
  }
  for (; i < n; ++i) total += bytes[i] == kCr;
  return total;
}

// bytes[-1] must be readable: the byte before the block, or a CR at the start.
std::uint64_t countWithRules(const unsigned char* bytes, std::size_t n, bool& rare) {
  std::uint64_t total = 0;
  unsigned char seen = 0;
  std::size_t i = 0;
  const auto look = [&](std::size_t at, unsigned char& lane) {
    const unsigned char byte = bytes[at];
    const unsigned char before = bytes[at - 1];
    lane = static_cast<unsigned char>(lane + (byte == kCr));
    seen |= (byte == 0) | (byte == kCtrlZ) | ((byte == kLf) & (before != kCr));
  };
  for (; i + kLane <= n; i += kLane) {
    unsigned char lane = 0;
    for (std::size_t k = 0; k < kLane; ++k) look(i + k, lane);
    total += lane;
  }
  unsigned char lane = 0;
  for (; i < n; ++i) look(i, lane);
  rare = rare || seen != 0;
  return total + lane;
}

int usage() {
  std::fprintf(stderr, "usage: scan_floor read|lines|rules FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  Mode mode;
  if (std::strcmp(argv[1], "read") == 0) {
    mode = Mode::Read;
  } else if (std::strcmp(argv[1], "lines") == 0) {
    mode = Mode::Lines;
  } else if (std::strcmp(argv[1], "rules") == 0) {
    mode = Mode::Rules;
  } else {
    return usage();
  }
  const int fd = ::open(argv[2], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[2]);
    return 1;
  }
  // One byte of room before the block holds the byte before it.
  const auto buffer = std::make_unique<unsigned char[]>(kBlock + 1);
  unsigned char* const block = buffer.get() + 1;
  block[-1] = kCr;
  Counts counts;
  for (;;) {
    const ssize_t n = ::read(fd, block, kBlock);
    if (n < 0) {
      std::perror(argv[2]);
      return 1;
    }
    if (n == 0) break;
    const auto size = static_cast<std::size_t>(n);
    counts.bytes += size;
    if (mode == Mode::Lines) counts.lineEnds += countLineEnds(block, size);
    if (mode == Mode::Rules) counts.lineEnds += countWithRules(block, size, counts.rare);
    block[-1] = block[size - 1];
  }
  ::close(fd);
  std::printf("%llu bytes, %llu CRs%s\n", static_cast<unsigned long long>(counts.bytes),
              static_cast<unsigned long long>(counts.lineEnds), counts.rare ? ", rare bytes" : "");
  return 0;
}
