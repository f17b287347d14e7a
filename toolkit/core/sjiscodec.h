// Shift_JIS (Windows code page 932) <-> UTF-16, for drawing text and for reading back what the
// user typed or pasted. Toolkit-private: app/ never includes this header.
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

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>

namespace sjis {

// First code point of the placeholders for bytes that form no character (U+F700 + byte).
constexpr char16_t kPlaceholderBase = 0xF700;

// Decodes len bytes to UTF-16, one unit per character (see above). Never fails.
QString decode(const char* bytes, size_t len);

// Bytes taken by the character at p (1 or 2) when avail bytes are readable there; 0 if avail is 0.
int charLength(const unsigned char* p, size_t avail);

// Byte count of the first nchars characters of p[0, len), or len if it holds fewer characters.
size_t advance(const char* p, size_t len, size_t nchars);

// Number of characters in p[0, len): the length of decode(p, len). Exact for any prefix of a text
// that ends on a character boundary.
size_t charCount(const char* p, size_t len);

// Where a text whose bytes are p[0, len) and whose decoding is `before` becomes `now`: the
// bytes [from, to) are to be replaced by the characters `inserted`; the characters at both ends
// that did not change keep their exact bytes. from == to and an empty `inserted` when nothing
// changed.
struct Change {
  size_t from, to;
  QStringView inserted;
};
Change changedPart(const char* p, size_t len, QStringView before, QStringView now);

// Appends text in cp932 to out. Returns false, appending nothing, if any unit is not encodable.
bool encode(QStringView text, std::string& out);

// True if the unit can be encoded on its own (never a surrogate, never U+0000).
bool encodable(QChar c);

// The character at p (avail >= 1 bytes readable) as decode() gives it; *len gets its bytes.
char16_t decodeChar(const unsigned char* p, size_t avail, int* len);

// The characters of text coming from outside (typed, pasted, dropped) that a text cannot take:
// what Shift_JIS cannot hold (emoji, Hangul, line and paragraph separators, NUL) and the
// placeholders, which stand only for bytes already in a text. Each listed once, in order of
// appearance, whole (a surrogate pair stays a pair). Empty when all of text can go in.
QString refusedIn(QStringView text);

// text without its unencodable units; *removed (if given) tells whether any were dropped.
QString removeUnencodable(QStringView text, bool* removed = nullptr);

}  // namespace sjis
