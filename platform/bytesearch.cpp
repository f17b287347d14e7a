#include "bytesearch.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>

namespace {
// The byte in all sixteen lanes, built in a register (a byte stored and read
// back as a word would stall every call).
__m128i splat(char c) { return _mm_set1_epi32(static_cast<int>(0x01010101u * static_cast<unsigned char>(c))); }

// Of the 32 starts from p on, those where the needle's first and last bytes
// both match, as a bit mask.
struct CandidateScan {
  CandidateScan(const char* needle, size_t needleLength)
      : lastAt(needleLength - 1), first(splat(needle[0])), last(splat(needle[lastAt])) {}
  unsigned long at(const char* p) const { return half(p) | static_cast<unsigned long>(half(p + 16)) << 16; }

 private:
  unsigned half(const char* p) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + lastAt));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
  }
  size_t lastAt;
  __m128i first, last;
};
}  // namespace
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
  const CandidateScan candidates(needle, needleLength);
  for (; i + 32 <= starts; i += 32) {
    unsigned long mask = candidates.at(haystack + i);
    while (mask) {
      const size_t at = i + static_cast<size_t>(__builtin_ctzl(mask));
      if (needleLength == 2 || std::memcmp(haystack + at + 1, needle + 1, needleLength - 2) == 0) return haystack + at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < starts; ++i)
    if (haystack[i] == needle[0] && std::memcmp(haystack + i, needle, needleLength) == 0) return haystack + i;
  return nullptr;
}

namespace {
// Whether two occurrences of the needle can overlap: some proper start of
// it is also its end.
bool canOverlap(const char* needle, size_t n) {
  for (size_t k = 1; k < n; ++k)
    if (std::memcmp(needle, needle + n - k, k) == 0) return true;
  return false;
}
}  // namespace

size_t WPcountMatches(const char* haystack, size_t length, const char* needle, size_t needleLength) {
  if (needleLength == 0 || needleLength > length) return 0;
  if (needleLength == 1) return WPcountByte(haystack, length, needle[0]);
  const size_t starts = length - needleLength + 1;
  const bool overlaps = canOverlap(needle, needleLength);
  size_t count = 0;
  size_t next = 0;  // the first start that is not inside a match already counted
  size_t i = 0;
#if defined(__SSE2__)
  const CandidateScan candidates(needle, needleLength);
  auto matches = [&](size_t at) {
    return needleLength == 2 || std::memcmp(haystack + at + 1, needle + 1, needleLength - 2) == 0;
  };
  if (!overlaps) {
    // Matches cannot overlap: every one found counts.
    for (; i + 32 <= starts; i += 32) {
      unsigned long mask = candidates.at(haystack + i);
      if (needleLength == 2) {
        count += static_cast<size_t>(__builtin_popcountl(mask));
        continue;
      }
      for (; mask; mask &= mask - 1) count += matches(i + static_cast<size_t>(__builtin_ctzl(mask)));
    }
    // The tail goes on where the blocks end: no match there overlaps one counted.
    next = i;
  } else {
    for (; i + 32 <= starts; i += 32) {
      if (next >= i + 32) continue;
      unsigned long mask = candidates.at(haystack + i);
      if (next > i) mask &= ~0ul << (next - i);
      while (mask) {
        const size_t at = i + static_cast<size_t>(__builtin_ctzl(mask));
        if (matches(at)) {
          ++count;
          next = at + needleLength;
          if (next >= i + 32) break;
          mask &= ~0ul << (next - i);
        } else {
          mask &= mask - 1;
        }
      }
    }
  }
#endif
  for (i = i > next ? i : next; i < starts;) {
    if (haystack[i] == needle[0] && std::memcmp(haystack + i, needle, needleLength) == 0) {
      ++count;
      i += needleLength;
    } else {
      ++i;
    }
  }
  return count;
}

size_t WPcountByte(const char* p, size_t length, char c) {
  size_t count = 0, i = 0;
#if defined(__SSE2__)
  const __m128i want = splat(c);
  const __m128i zero = _mm_setzero_si128();
  while (length - i >= 16) {
    // Each byte lane counts up to 255 matches before the lanes are summed.
    size_t blocks = (length - i) / 16;
    if (blocks > 255) blocks = 255;
    __m128i lanes = zero;
    for (size_t b = 0; b < blocks; ++b, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, want));
    }
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<size_t>(_mm_cvtsi128_si32(sums)) + static_cast<size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; i < length; ++i) count += p[i] == c;
  return count;
}

void WPswapByte(char* p, size_t length, char from, char to) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i f = splat(from);
  const __m128i t = splat(to);
  for (; length - i >= 16; i += 16) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    const __m128i v = _mm_loadu_si128(at);
    const __m128i hit = _mm_cmpeq_epi8(v, f);
    _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(hit, v), _mm_and_si128(hit, t)));
  }
#endif
  for (; i < length; ++i)
    if (p[i] == from) p[i] = to;
}
