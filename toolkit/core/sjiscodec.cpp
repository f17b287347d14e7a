#include "sjiscodec.h"

#include <algorithm>

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace sjis {
namespace {

constexpr int kLeadCount = 0x9F - 0x81 + 1 + 0xFC - 0xE0 + 1;  // 60
constexpr uint8_t kNotLead = kLeadCount;  // the row of pair[] that is all zero
constexpr uint16_t kOneByte = 0x100;  // enc[] marker: low 8 bits are the byte

bool isLeadByte(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool isTrailByte(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Tab, LF and printable ASCII: bytes that stand for themselves in both directions.
bool isPlain(unsigned b) { return (b >= 0x20 && b <= 0x7E) || b == '\t' || b == '\n'; }

// Which of several codes for one character Windows writes: the JIS X 0208 code first, then
// NEC row 13, then the IBM extensions, then the NEC-selected IBM extensions.
int codeRank(unsigned code) {
  const unsigned lead = code >> 8;
  if (lead == 0x87) return 1;
  if (lead >= 0xFA && lead <= 0xFC) return 2;
  if (lead == 0xED || lead == 0xEE) return 3;
  return 0;
}

struct Tables {
  uint8_t leadIndex[256];           // row in pair[] for a lead byte, else kNotLead
  bool plain[256];                  // byte is its own code point (see isPlain)
  char16_t single[256];             // the byte read as a character of its own
  char16_t pair[kLeadCount + 1][256];  // lead + trail; 0 where cp932 defines no such pair
  uint16_t enc[0x10000];            // 0: not encodable; kOneByte | byte; or the two-byte code

  Tables() {
    std::memset(pair, 0, sizeof pair);
    std::memset(enc, 0, sizeof enc);
    int row = 0;
    for (unsigned b = 0; b < 256; ++b) {
      leadIndex[b] = isLeadByte(b) ? uint8_t(row++) : kNotLead;
      plain[b] = isPlain(b);
      if (plain[b])
        single[b] = char16_t(b);
      else if (b >= 0xA1 && b <= 0xDF)
        single[b] = char16_t(0xFF61 + (b - 0xA1));  // half-width katakana
      else
        single[b] = char16_t(kPlaceholderBase + b);
    }
    loadPairs();

    // Single bytes win over any pair that might name the same character.
    for (unsigned b = 1; b < 0x80; ++b) enc[b] = uint16_t(kOneByte | b);
    for (unsigned b = 0xA1; b <= 0xDF; ++b) enc[single[b]] = uint16_t(kOneByte | b);
    // U+F700 would be a NUL byte, which a text cannot hold.
    for (unsigned b = 1; b < 256; ++b) enc[kPlaceholderBase + b] = uint16_t(kOneByte | b);
  }

  void loadPairs() {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == iconv_t(-1)) {
      std::fputs("sjis: iconv has no CP932 module; double-byte characters show as placeholders\n", stderr);
      return;
    }
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (leadIndex[lead] == kNotLead) continue;
      for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
        if (!isTrailByte(trail)) continue;
        char in[2] = {char(lead), char(trail)};
        unsigned char outBuf[8];
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(outBuf);
        size_t inLeft = 2, outLeft = sizeof outBuf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 ||
            sizeof outBuf - outLeft != 2)
          continue;
        const char16_t u = char16_t(outBuf[0] | outBuf[1] << 8);
        // Keep one unit per character and keep the placeholders unambiguous.
        if (u < 0x80 || (u >= 0xD800 && u <= 0xDFFF) ||
            (u >= kPlaceholderBase && u <= kPlaceholderBase + 0xFF))
          continue;
        pair[leadIndex[lead]][trail] = u;
        const unsigned code = lead << 8 | trail;
        if (enc[u] == 0 || codeRank(code) < codeRank(enc[u])) enc[u] = uint16_t(code);
      }
    }
    iconv_close(cd);
  }

  // Bytes of the character at p; avail >= 1.
  int length(const uint8_t* p, size_t avail) const {
    return 1 + int(avail >= 2 && pair[leadIndex[p[0]]][p[1]] != 0);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

#ifdef __SSE2__
// Bit i set where byte i of the 16 at p is plain (tab, LF or printable ASCII).
inline unsigned plainMask16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i ok = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F)),
                             _mm_cmplt_epi8(v, _mm_set1_epi8(0x7F)));
  ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
  ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
  return unsigned(_mm_movemask_epi8(ok));
}

// Bit i set where byte i of the 16 at p is below 0x80 (always a character of its own).
inline unsigned asciiMask16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return ~unsigned(_mm_movemask_epi8(v)) & 0xFFFF;
}
#endif

// Characters in p[0, len), stopping after max characters; *used gets the bytes they take.
size_t walk(const uint8_t* p, size_t len, size_t max, size_t* used) {
  const Tables& t = tables();
  size_t i = 0, n = 0;
  while (i < len && n < max) {
#ifdef __SSE2__
    // Bytes below 0x80 are characters of their own: skip them 16 at a time.
    while (len - i >= 16 && max - n >= 16) {
      const unsigned m = asciiMask16(p + i);
      const unsigned run = m == 0xFFFF ? 16 : unsigned(__builtin_ctz(~m));
      i += run;
      n += run;
      if (run < 16) break;
    }
    if (i == len || n == max) break;
#endif
    // A branch, not arithmetic: the next load must not wait for this lookup.
    do {
      if (len - i >= 2 && t.pair[t.leadIndex[p[i]]][p[i + 1]])
        i += 2;
      else
        ++i;
      ++n;
    } while (i < len && n < max && p[i] >= 0x80);
  }
  if (used) *used = i;
  return n;
}

}  // namespace

size_t decodeInto(const char* bytes, size_t len, char16_t* out) {
  const Tables& t = tables();
  char16_t* const outStart = out;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(bytes);
  const uint8_t* const end = s + len;

  while (s < end) {
#ifdef __SSE2__
    // Runs of plain bytes widen 16 at a time. The stores stay inside out's room: out never
    // runs ahead of s, and s + 16 <= end.
    while (end - s >= 16) {
      const unsigned m = plainMask16(s);
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
      const unsigned run = m == 0xFFFF ? 16 : unsigned(__builtin_ctz(~m));
      s += run;
      out += run;
      if (run < 16) break;
    }
    if (s == end) break;
#endif
    // Everything else one character at a time, until the next plain byte.
    do {
      const uint8_t b = *s;
      if (end - s >= 2) {
        const char16_t u = t.pair[t.leadIndex[b]][s[1]];
        if (u) {
          *out++ = u;
          s += 2;
          continue;
        }
      }
      *out++ = t.single[b];
      ++s;
    } while (s < end && !t.plain[*s]);
  }
  return size_t(out - outStart);
}

int charLength(const unsigned char* p, size_t avail) {
  return avail == 0 ? 0 : tables().length(p, avail);
}

size_t wholeLength(const char* p, size_t len) {
  const uint8_t* b = reinterpret_cast<const uint8_t*>(p);
  // A byte that can be no lead ends a character, whether alone or as a trail: the walk starts
  // after the last one.
  size_t at = len;
  while (at > 0 && isLeadByte(b[at - 1])) --at;
  const Tables& t = tables();
  while (at + 1 < len) at += static_cast<size_t>(t.length(b + at, len - at));
  return at + 1 == len && isLeadByte(b[at]) ? at : len;
}

size_t advance(const char* p, size_t len, size_t nchars) {
  size_t used = 0;
  walk(reinterpret_cast<const uint8_t*>(p), len, nchars, &used);
  return used;
}

void commonEnds(const char16_t* a, size_t an, const char16_t* b, size_t bn, size_t* head, size_t* tail) {
  const size_t common = std::min(an, bn);
  size_t h = 0;
  while (h < common && a[h] == b[h]) ++h;
  size_t t = 0;
  while (t < common - h && a[an - 1 - t] == b[bn - 1 - t]) ++t;
  *head = h;
  *tail = t;
}

CharChange changedChars(const char* p, size_t len, const char16_t* before, size_t beforeLen, const char16_t* now,
                        size_t nowLen) {
  size_t head = 0, tail = 0;
  commonEnds(before, beforeLen, now, nowLen, &head, &tail);
  const size_t from = advance(p, len, head);
  const size_t to = from + advance(p + from, len - from, beforeLen - head - tail);
  return CharChange{from, to, head, nowLen - tail};
}

size_t charCount(const char* p, size_t len) {
  return walk(reinterpret_cast<const uint8_t*>(p), len, size_t(-1), nullptr);
}

bool encode(const char16_t* text, size_t n, std::string& out) {
  const Tables& t = tables();
  const size_t old = out.size();
  out.resize(old + 2 * n);  // at most two bytes per unit
  char* o = &out[0] + old;
  const char16_t* s = text;
  const char16_t* const end = s + n;

  while (s < end) {
#ifdef __SSE2__
    // Runs of plain units narrow 8 at a time.
    while (end - s >= 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
      __m128i ok = _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(0x1F)),
                                 _mm_cmplt_epi16(v, _mm_set1_epi16(0x7F)));
      ok = _mm_or_si128(ok, _mm_cmpeq_epi16(v, _mm_set1_epi16('\n')));
      ok = _mm_or_si128(ok, _mm_cmpeq_epi16(v, _mm_set1_epi16('\t')));
      const unsigned m = unsigned(_mm_movemask_epi8(ok));
      // Narrowing saturates; bytes past the run are overwritten below. There is room: at
      // most two bytes went out per unit read, and 8 units are left.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
      const unsigned run = m == 0xFFFF ? 8 : unsigned(__builtin_ctz(~m)) / 2;
      s += run;
      o += run;
      if (run < 8) break;
    }
    if (s == end) break;
#endif
    // Everything else one unit at a time, until the next plain unit.
    do {
      const uint16_t e = t.enc[*s++];
      if (e == 0) {
        out.resize(old);
        return false;
      }
      if (e < 0x200) {
        *o++ = char(e & 0xFF);
      } else {
        *o++ = char(e >> 8);
        *o++ = char(e & 0xFF);
      }
    } while (s < end && !(*s < 0x80 && t.plain[*s]));
  }
  out.resize(size_t(o - out.data()));
  return true;
}

bool encodable(char16_t c) { return tables().enc[c] != 0; }

char16_t decodeChar(const unsigned char* p, size_t avail, int* len) {
  const Tables& t = tables();
  if (avail >= 2) {
    if (const char16_t u = t.pair[t.leadIndex[p[0]]][p[1]]) {
      *len = 2;
      return u;
    }
  }
  *len = 1;
  return t.single[p[0]];
}

}  // namespace sjis
