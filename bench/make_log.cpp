// make_log writes a generated activity log: make_log SIZE FILE [SEED [MIX]], SIZE
// in bytes with an optional K, M or G (binary) suffix, MIX one of stamped, mixed
// (the default), markers, heavy, long and atsigns. The same seed and mix give
// the same bytes. It prints the counts of lines, download entries and uploads.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "LogGenerator.h"

namespace {

bool parseSize(const char* text, std::uint64_t& size) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text) return false;
  std::uint64_t scale = 1;
  if (*end == 'K' || *end == 'k') scale = 1ULL << 10;
  if (*end == 'M' || *end == 'm') scale = 1ULL << 20;
  if (*end == 'G' || *end == 'g') scale = 1ULL << 30;
  if (scale != 1) ++end;
  if (*end != '\0') return false;
  size = value * scale;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t size = 0;
  const std::optional<quillbay::LogGenerator::Mix> mix =
      quillbay::LogGenerator::mixNamed(argc == 5 ? argv[4] : "mixed");
  if (argc < 3 || argc > 5 || !parseSize(argv[1], size) || !mix) {
    std::fprintf(
        stderr,
        "usage: make_log SIZE[K|M|G] FILE [SEED [stamped|mixed|markers|heavy|long|atsigns]]\n");
    return 2;
  }
  const std::uint64_t seed = argc >= 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "make_log: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  quillbay::LogGenerator generator(seed, *mix);
  std::string chunk;
  constexpr std::uint64_t kChunk = 1 << 20;
  for (std::uint64_t written = 0; written < size;) {
    chunk.clear();
    generator.appendLog(chunk, size - written < kChunk ? size - written : kChunk);
    written += chunk.size();
    if (std::fwrite(chunk.data(), 1, chunk.size(), out) != chunk.size()) {
      std::fprintf(stderr, "make_log: %s: %s\n", argv[2], std::strerror(errno));
      return 1;
    }
  }
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "make_log: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const quillbay::LogGenerator::Counts& counts = generator.counts();
  std::printf("bytes %llu lines %llu downloads %llu uploads %llu\n",
              static_cast<unsigned long long>(counts.bytes),
              static_cast<unsigned long long>(counts.lines),
              static_cast<unsigned long long>(counts.downloads),
              static_cast<unsigned long long>(counts.uploads));
  return 0;
}
