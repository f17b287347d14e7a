// Shift_JIS (Windows code page 932) <-> UTF-16, for drawing text and for reading back what the
// user typed or pasted: the byte side, without Qt. sjiscodec_qt.h speaks QString on top of it.
// Toolkit-private: app/ never includes these headers.
//
// A "character" is either one byte or a cp932 lead byte (0x81-0x9F, 0xE0-0xFC) followed by a
// trail byte (0x40-0x7E, 0x80-0xFC) that together form a code cp932 defines. Every character
// decodes to exactly one UTF-16 unit, so character index <-> byte offset is a walk over bytes.
// Bytes that form no character (a lone or unpaired lead byte, 0x80, 0xA0, 0xFD-0xFF) and the
// control bytes other than tab and LF (0x00-0x08, 0x0B-0x1F, 0x7F) decode to a visible
// placeholder, U+F700 + byte, which encodes back to that byte.
//
// decode() then encode() gives back the same bytes, except where cp932 has two codes for one
// character: encode() picks the code Windows picks (0xFA4A decodes to U+2160, which encodes to
// 0x8754). Code that must keep bytes exactly keeps the bytes of text the user did not touch and
// encodes only what was typed or pasted.
//
// The tables are built once, on first use (thread-safe), from glibc iconv's CP932 module. If
// that module is missing, lead bytes decode as placeholders: still lossless, only not readable.

#pragma once

#include <cstddef>
#include <string>

namespace sjis {

// First code point of the placeholders for bytes that form no character (U+F700 + byte).
constexpr char16_t kPlaceholderBase = 0xF700;
constexpr bool isPlaceholder(char16_t c) { return c >= kPlaceholderBase && c <= kPlaceholderBase + 0xFF; }

// Decodes len bytes into out, which has room for len units, one unit per character (see above);
// returns the units written. Never fails.
size_t decodeInto(const char* bytes, size_t len, char16_t* out);

// The character at p (avail >= 1 bytes readable) as decoding gives it; *len gets its bytes.
char16_t decodeChar(const unsigned char* p, size_t avail, int* len);

// Bytes taken by the character at p (1 or 2) when avail bytes are readable there; 0 if avail is 0.
int charLength(const unsigned char* p, size_t avail);

// Of len bytes that begin on a character boundary, the bytes up to the last boundary that no
// byte coming after them can move: all of them, unless the last is a lead byte that is not the
// trail of a character, which may pair with the byte that follows.
size_t wholeLength(const char* p, size_t len);

// Byte count of the first nchars characters of p[0, len), or len if it holds fewer characters.
size_t advance(const char* p, size_t len, size_t nchars);

// Number of characters in p[0, len): the length of its decoding. Exact for any prefix of a text
// that ends on a character boundary.
size_t charCount(const char* p, size_t len);

// Appends n units of text in cp932 to out. Returns false, appending nothing, if any unit is not
// encodable.
bool encode(const char16_t* text, size_t n, std::string& out);

// True if the unit can be encoded on its own (never a surrogate, never U+0000).
bool encodable(char16_t c);

// How many units at the head and at the tail a[0, an) and b[0, bn) have in common; the tail
// never overlaps the head.
void commonEnds(const char16_t* a, size_t an, const char16_t* b, size_t bn, size_t* head, size_t* tail);

// Where a text whose bytes are p[0, len) and whose decoding is before[0, beforeLen) becomes
// now[0, nowLen): the bytes [from, to) are to be replaced by the characters
// now[insertedFrom, insertedTo); the characters at both ends that did not change keep their
// exact bytes.
struct CharChange {
  size_t from, to;
  size_t insertedFrom, insertedTo;
};
CharChange changedChars(const char* p, size_t len, const char16_t* before, size_t beforeLen, const char16_t* now,
                        size_t nowLen);

}  // namespace sjis
