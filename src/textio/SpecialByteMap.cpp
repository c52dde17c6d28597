/*
 * Turns each 64 bytes of input into one word of marks, by SSE2, AVX2 or a plain loop, all with the
 * same result. The build settles which forms exist; wideAvailable() tells at run time whether the
 * AVX2 one may be called. No state is kept between calls.
 */
#include "textio/SpecialByteMap.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define QUILLBAY_WIDE_MAP 1
#include <immintrin.h>
#endif

namespace quillbay {

namespace {

std::uint64_t specialsOf(const char* bytes) {
  std::uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i highest = _mm_set1_epi8('\x1a');
  for (int q = 0; q < 4; ++q) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * q));
    // The minimum equals the byte only when the byte is at most 26, compared unsigned: 13 stays 13
    // and is marked, 200 becomes 26 and is not. A signed compare would mark bytes from 128 up.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(block, highest), block);
    bits |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(low))) << (16 * q);
  }
#else
  for (int i = 0; i < 64; ++i) {
    bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]) <= 26) << i;
  }
#endif
  return bits;
}

}  // namespace

void SpecialByteMap::mapPlain(const char* bytes, std::uint64_t* words, std::size_t count) {
  for (std::size_t w = 0; w < count; ++w) words[w] = specialsOf(bytes + 64 * w);
}

#if defined(QUILLBAY_WIDE_MAP)
// The attribute allows AVX2 instructions in this function alone, so the rest still runs on
// processors without them.
__attribute__((target("avx2"))) void SpecialByteMap::mapWide(const char* bytes,
                                                             std::uint64_t* words,
                                                             std::size_t count) {
  const __m256i highest = _mm256_set1_epi8('\x1a');
  for (std::size_t w = 0; w < count; ++w) {
    const char* const at = bytes + 64 * w;
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
    const __m256i lowFirst = _mm256_cmpeq_epi8(_mm256_min_epu8(first, highest), first);
    const __m256i lowSecond = _mm256_cmpeq_epi8(_mm256_min_epu8(second, highest), second);
    // The mask is negative when byte 31 is marked; without the cast to unsigned, its sign would
    // fill bits 32 to 63.
    words[w] = static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lowFirst))) |
               static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(lowSecond)))
                   << 32;
  }
}

bool SpecialByteMap::wideAvailable() { return __builtin_cpu_supports("avx2") != 0; }
#else
void SpecialByteMap::mapWide(const char* bytes, std::uint64_t* words, std::size_t count) {
  mapPlain(bytes, words, count);
}

bool SpecialByteMap::wideAvailable() { return false; }
#endif

}  // namespace quillbay
