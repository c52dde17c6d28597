// reference_scan is a single-threaded scan of an activity log written apart
// from quillbay's, in the plainest fast form, to the same rules: the data ends
// at the first Ctrl-Z, a NUL is dropped from its line, a CR ends a line unless
// it comes directly after an LF of the line, an LF directly after a CR that
// ended a line goes with that line end, every line is examined (the last one
// too), and a line is a download entry when it begins "      * File", holds no
// "UPLOADED" ending at positions 27 to 36, holds "[" at 14 and a "]" at one of
// 27 down to 18. tools/bench.sh sets quillbay on one processor beside it.
//   reference_scan FILE     prints "lines L downloads D uploads U"
// The file is read in 64 KiB blocks; glibc's memchr (vector code it picks for
// the processor at run time) finds each block's CRs and tells whether it holds
// a NUL or a Ctrl-Z; a block that holds one is read a byte at a time.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kHead = 64;  // bytes of a line kept, and room behind a block

class Scan {
 public:
  std::uint64_t lines = 0;
  std::uint64_t downloads = 0;
  std::uint64_t uploads = 0;

  // Bytes [0, n) of the data; b must be readable kHead bytes past n.
  void block(const char* b, std::size_t n) {
    std::size_t i = 0;
    if (crEnded_ && n > 0) {
      crEnded_ = false;
      if (b[0] == '\n') i = 1;
    }
    if (std::memchr(b, 0, n) != nullptr) {
      for (; i < n; ++i) byte(b, i, n);
      return;
    }
    while (i < n) {
      const char* cr = static_cast<const char*>(std::memchr(b + i, '\r', n - i));
      const std::size_t c = cr == nullptr ? n : static_cast<std::size_t>(cr - b);
      if (c > i) {
        if (!started_ && c < n && b[c - 1] != '\n') {
          examine(b + i, c - i);
          lineEnd(b, c, n, i);
          continue;
        }
        keep(b + i, c - i);
        afterLf_ = b[c - 1] == '\n';
      }
      if (c == n) break;
      if (afterLf_) {
        keep(b + c, 1);
        afterLf_ = false;
        i = c + 1;
        continue;
      }
      examine(head_, length_);
      lineEnd(b, c, n, i);
    }
  }
  // The end of the data: the line being read, if any, is the last one.
  void end() {
    if (started_) examine(head_, length_);
  }

 private:
  void lineEnd(const char* b, std::size_t c, std::size_t n, std::size_t& i) {
    started_ = false;
    length_ = 0;
    afterLf_ = false;
    i = c + 1;
    if (i == n) {
      crEnded_ = true;
    } else if (b[i] == '\n') {
      ++i;
    }
  }
  void byte(const char* b, std::size_t& i, std::size_t n) {
    const char c = b[i];
    if (c == '\r' && !afterLf_) {
      examine(head_, length_);
      lineEnd(b, i, n, i);
      --i;
      return;
    }
    started_ = true;
    if (c == 0) {
      afterLf_ = false;
      return;
    }
    keep(&c, 1);
    afterLf_ = c == '\n';
  }
  void keep(const char* p, std::size_t n) {
    started_ = true;
    if (length_ < kHead) std::memcpy(head_ + length_, p, std::min(n, kHead - length_));
    length_ += n;
  }
  // The line of size bytes at p, whose first kHead bytes can be read.
  void examine(const char* p, std::size_t size) {
    ++lines;
    if (size < 12 || std::memcmp(p, "      * File", 12) != 0) return;
    if (size < 18) return;
    for (std::size_t end = 27; end <= 36 && end <= size; ++end) {
      if (std::memcmp(p + end - 8, "UPLOADED", 8) == 0) {
        ++uploads;
        return;
      }
    }
    if (p[13] != '[') return;
    for (std::size_t close = std::min<std::size_t>(27, size); close >= 18; --close) {
      if (p[close - 1] == ']') {
        ++downloads;
        return;
      }
    }
  }

  char head_[kHead] = {};
  std::size_t length_ = 0;
  bool started_ = false;
  bool afterLf_ = false;  // the last byte of the line is an LF of it
  bool crEnded_ = false;  // the block before ended with the CR of a line end
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reference_scan FILE\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto buffer = std::make_unique<char[]>(kBlock + kHead);
  Scan scan;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.get(), kBlock);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    std::size_t n = static_cast<std::size_t>(got);
    const void* ctrlZ = std::memchr(buffer.get(), 26, n);
    if (ctrlZ != nullptr)
      n = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - buffer.get());
    scan.block(buffer.get(), n);
    if (ctrlZ != nullptr) break;
  }
  scan.end();
  ::close(fd);
  std::printf("lines %llu downloads %llu uploads %llu\n",
              static_cast<unsigned long long>(scan.lines),
              static_cast<unsigned long long>(scan.downloads),
              static_cast<unsigned long long>(scan.uploads));
  return 0;
}
