#include "bytesearch.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Thirty-two candidate starts at a time: a start is tested in full only where
// both its first and its last byte match.
const char* WPmemmem(const char* haystack, size_t length, const char* needle, size_t needleLength) {
  if (needleLength == 0) return haystack;
  if (needleLength > length) return nullptr;
  if (needleLength == 1) return static_cast<const char*>(std::memchr(haystack, needle[0], length));
  const size_t starts = length - needleLength + 1;
  size_t i = 0;
#if defined(__SSE2__)
  const size_t lastAt = needleLength - 1;
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[lastAt]);
  auto candidates = [&](size_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(haystack + at + lastAt));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
  };
  for (; i + 32 <= starts; i += 32) {
    unsigned long mask = candidates(i) | static_cast<unsigned long>(candidates(i + 16)) << 16;
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctzl(mask));
      if (std::memcmp(haystack + at + 1, needle + 1, needleLength - 2) == 0) return haystack + at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < starts; ++i)
    if (haystack[i] == needle[0] && std::memcmp(haystack + i, needle, needleLength) == 0) return haystack + i;
  return nullptr;
}
